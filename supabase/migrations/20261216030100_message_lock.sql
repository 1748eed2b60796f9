-- The message lock: its PIN is kept only as a salted hash that no client can read, checked here, and
-- wrong guesses are limited. The PIN is a text of digits, so "0123" is kept as typed.

create table if not exists private.message_locks (
    user_id uuid primary key references private.user_profiles (id) on delete cascade,
    pin_hash text,
    failures integer not null default 0,
    blocked_until timestamptz
);
alter table private.message_locks enable row level security;
revoke all on private.message_locks from public, anon, authenticated;
grant all on private.message_locks to service_role;

-- Wrong PINs in a row before the lock refuses every guess for a while; each further wrong PIN after
-- a pause doubles the pause, up to a day.
create or replace function private.message_lock_pause(failures integer) returns interval
    language sql immutable
    set search_path = ''
as $$
    select case when failures < 5 then null
                else least(interval '5 minutes' * power(2, least(failures - 5, 10)), interval '1 day') end
$$;

-- A number written the old way (the profile's PIN column) is the PIN from then on: the hash made
-- before it no longer holds.
create or replace function private.user_secrets_drop_lock_hash() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    if new.message_lock_number is not null
       and (tg_op = 'INSERT' or new.message_lock_number is distinct from old.message_lock_number) then
        update private.message_locks set pin_hash = null where user_id = new.id;
    end if;
    return new;
end
$$;
drop trigger if exists user_secrets_drop_lock_hash on private.user_secrets;
create trigger user_secrets_drop_lock_hash after insert or update of message_lock_number on private.user_secrets
    for each row execute function private.user_secrets_drop_lock_hash();

-- PINs stored as numbers so far become hashes of their decimal text.
insert into private.message_locks (user_id, pin_hash)
select s.id, extensions.crypt(s.message_lock_number::text, extensions.gen_salt('bf', 8))
  from private.user_secrets s
 where s.message_lock_number is not null
on conflict (user_id) do update set pin_hash = excluded.pin_hash;
update private.user_secrets set message_lock_number = null where message_lock_number is not null;

-- Checks the caller's PIN. Answers {"status": "ok"}, {"status": "wrong", "attempts_left": n} or
-- {"status": "limited", "retry_after": seconds}; a wrong guess is counted even though it is refused,
-- which is why this answers instead of raising. A lock without a PIN opens for nobody.
create or replace function public.verify_message_lock(pin text) returns jsonb
    language plpgsql security definer
    set search_path = ''
as $$
declare
    me uuid := (select auth.uid());
    held private.message_locks;
    legacy bigint;
    matches boolean;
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
    select s.message_lock_number into legacy from private.user_secrets s where s.id = me;
    if held.pin_hash is not null then
        matches := extensions.crypt(coalesce(pin, ''), held.pin_hash) = held.pin_hash;
    else
        matches := legacy is not null and coalesce(pin, '') = legacy::text;
    end if;
    if matches then
        update private.message_locks l
           set failures = 0, blocked_until = null,
               pin_hash = coalesce(l.pin_hash, extensions.crypt(pin, extensions.gen_salt('bf', 8)))
         where l.user_id = me;
        if legacy is not null then
            update private.user_secrets set message_lock_number = null where id = me;
        end if;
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

-- Switches the caller's lock on with a new PIN, or off. Changing a lock that holds a PIN needs that
-- PIN (`current_pin`), checked and counted as verify_message_lock does, with the same answers. A new
-- PIN that is not 1 to 12 digits is refused (22023) before anything is checked or stored.
create or replace function public.set_message_lock(enabled boolean, pin text default null,
                                                   current_pin text default null) returns jsonb
    language plpgsql security definer
    set search_path = ''
as $$
declare
    me uuid := (select auth.uid());
    locked boolean;
    has_pin boolean;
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
    has_pin := exists (select 1 from private.message_locks l where l.user_id = me and l.pin_hash is not null)
            or exists (select 1 from private.user_secrets s where s.id = me and s.message_lock_number is not null);
    if locked and has_pin then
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
    update private.user_secrets set message_lock_number = null where id = me and message_lock_number is not null;
    update private.user_profiles set has_message_lock = enabled where id = me;
    return jsonb_build_object('status', 'ok');
end
$$;
revoke execute on function public.set_message_lock(boolean, text, text) from public, anon;
grant execute on function public.set_message_lock(boolean, text, text) to authenticated;
