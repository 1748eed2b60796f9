-- The message-lock PIN is kept only as a salted hash (private.message_locks), set by set_message_lock
-- and checked by verify_message_lock. The profile's old number column is never written again: a write
-- through the users view would skip the check of the current PIN and leave the number readable.

-- Numbers stored the old way become hashes of their decimal text, and the numbers are cleared.
create or replace function private.message_lock_hash_stored_numbers() returns void
    language sql security definer
    set search_path = ''
as $$
    insert into private.message_locks (user_id, pin_hash)
    select s.id, extensions.crypt(s.message_lock_number::text, extensions.gen_salt('bf', 8))
      from private.user_secrets s
     where s.message_lock_number is not null
    on conflict (user_id) do update set pin_hash = excluded.pin_hash, failures = 0, blocked_until = null;
    update private.user_secrets set message_lock_number = null where message_lock_number is not null;
$$;
revoke execute on function private.message_lock_hash_stored_numbers() from public, anon, authenticated;
select private.message_lock_hash_stored_numbers();

drop trigger if exists user_secrets_drop_lock_hash on private.user_secrets;
drop function if exists private.user_secrets_drop_lock_hash();

create or replace function private.user_secrets_refuse_lock_number() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    -- 0 is what a new profile has always carried for "no PIN"; it is kept as no number at all.
    if new.message_lock_number = 0 then
        new.message_lock_number := null;
    elsif new.message_lock_number is not null then
        raise exception 'The message-lock PIN is set only through set_message_lock.' using errcode = '42501';
    end if;
    return new;
end
$$;
drop trigger if exists user_secrets_refuse_lock_number on private.user_secrets;
create trigger user_secrets_refuse_lock_number before insert or update of message_lock_number
    on private.user_secrets
    for each row execute function private.user_secrets_refuse_lock_number();

-- As before, without the number column: only the hash opens the lock.
create or replace function public.verify_message_lock(pin text) returns jsonb
    language plpgsql security definer
    set search_path = ''
as $$
declare
    me uuid := (select auth.uid());
    held private.message_locks;
    wrong integer;
    pause interval;
begin
    if me is null then
        raise exception 'only a signed-in user has a message lock' using errcode = '42501';
    end if;
    insert into private.message_locks (user_id) values (me) on conflict (user_id) do nothing;
    select * into held from private.message_locks l where l.user_id = me for update;
    if held.blocked_until > now() then
        return jsonb_build_object('status', 'limited',
                                  'retry_after', ceil(extract(epoch from held.blocked_until - now()))::integer);
    end if;
    if held.pin_hash is not null and extensions.crypt(coalesce(pin, ''), held.pin_hash) = held.pin_hash then
        update private.message_locks l set failures = 0, blocked_until = null where l.user_id = me;
        return jsonb_build_object('status', 'ok');
    end if;
    wrong := held.failures + 1;
    pause := private.message_lock_pause(wrong);
    update private.message_locks l set failures = wrong,
           blocked_until = now() + pause where l.user_id = me;
    if pause is not null then
        return jsonb_build_object('status', 'limited', 'retry_after', ceil(extract(epoch from pause))::integer);
    end if;
    return jsonb_build_object('status', 'wrong', 'attempts_left', 5 - wrong);
end
$$;
revoke execute on function public.verify_message_lock(text) from public, anon;
grant execute on function public.verify_message_lock(text) to authenticated;

create or replace function public.set_message_lock(enabled boolean, pin text default null,
                                                   current_pin text default null) returns jsonb
    language plpgsql security definer
    set search_path = ''
as $$
declare
    me uuid := (select auth.uid());
    locked boolean;
    checked jsonb;
begin
    if me is null then
        raise exception 'only a signed-in user has a message lock' using errcode = '42501';
    end if;
    if enabled and (pin is null or pin !~ '^[0-9]{1,12}$') then
        raise exception 'A PIN is 1 to 12 digits.' using errcode = '22023';
    end if;
    select p.has_message_lock into locked from private.user_profiles p where p.id = me;
    if not found then
        raise exception 'the caller has no profile' using errcode = '42501';
    end if;
    if locked and exists (select 1 from private.message_locks l where l.user_id = me and l.pin_hash is not null) then
        checked := public.verify_message_lock(current_pin);
        if checked ->> 'status' <> 'ok' then
            return checked;
        end if;
    end if;
    insert into private.message_locks (user_id) values (me) on conflict (user_id) do nothing;
    update private.message_locks l
       set pin_hash = case when enabled then extensions.crypt(pin, extensions.gen_salt('bf', 8)) end,
           failures = 0, blocked_until = null
     where l.user_id = me;
    update private.user_profiles set has_message_lock = enabled where id = me;
    return jsonb_build_object('status', 'ok');
end
$$;
revoke execute on function public.set_message_lock(boolean, text, text) from public, anon;
grant execute on function public.set_message_lock(boolean, text, text) to authenticated;
