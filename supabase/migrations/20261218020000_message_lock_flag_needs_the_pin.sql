-- The message lock's flag changes only through set_message_lock, which asks for the current PIN. A
-- write of the profile (PATCH or the sign-up's upsert of the own row) could switch it off before,
-- and set_message_lock then took a new PIN without the old one, since it asked only while the flag
-- was on.

-- Writes of the profile carry the flag as it is; one that would change it is refused.
create or replace function private.users_insert() returns trigger
    language plpgsql
    set search_path = ''
as $$
declare
    held boolean;
begin
    select p.has_message_lock into held from private.user_profiles p where p.id = new.id;
    if coalesce(new.has_message_lock, false) is distinct from coalesce(held, false) then
        raise exception 'The message lock is switched only through set_message_lock.' using errcode = '42501';
    end if;
    insert into private.user_profiles (id, email, user_name, real_name, phone_number, has_avatar, avatar_url,
                                       has_openai_key, has_anthropic_key, has_gemini_key, has_grok_key,
                                       has_openrouter_key, is_online, has_google_calendar_enabled,
                                       has_buy_me_a_coffee, buy_me_a_coffee_name)
    values (new.id, new.email, new.user_name, new.real_name, new.phone_number, new.has_avatar, new.avatar_url,
            new.has_openai_key, new.has_anthropic_key, new.has_gemini_key, new.has_grok_key,
            new.has_openrouter_key, new.is_online, new.has_google_calendar_enabled,
            new.has_buy_me_a_coffee, new.buy_me_a_coffee_name)
    on conflict (id) do update
        set email = excluded.email, user_name = excluded.user_name, real_name = excluded.real_name,
            phone_number = excluded.phone_number, has_avatar = excluded.has_avatar,
            avatar_url = excluded.avatar_url, has_openai_key = excluded.has_openai_key,
            has_anthropic_key = excluded.has_anthropic_key, has_gemini_key = excluded.has_gemini_key,
            has_grok_key = excluded.has_grok_key, has_openrouter_key = excluded.has_openrouter_key,
            is_online = excluded.is_online, has_google_calendar_enabled = excluded.has_google_calendar_enabled,
            has_buy_me_a_coffee = excluded.has_buy_me_a_coffee,
            buy_me_a_coffee_name = excluded.buy_me_a_coffee_name;
    insert into private.user_secrets (id, message_lock_number, openai_api_key, anthropic_api_key, gemini_api_key,
                                      grok_api_key, openrouter_api_key, google_calendar_refresh_token)
    values (new.id, new.message_lock_number, new.openai_api_key, new.anthropic_api_key, new.gemini_api_key,
            new.grok_api_key, new.openrouter_api_key, new.google_calendar_refresh_token)
    on conflict (id) do update
        set message_lock_number = excluded.message_lock_number, openai_api_key = excluded.openai_api_key,
            anthropic_api_key = excluded.anthropic_api_key, gemini_api_key = excluded.gemini_api_key,
            grok_api_key = excluded.grok_api_key, openrouter_api_key = excluded.openrouter_api_key,
            google_calendar_refresh_token = excluded.google_calendar_refresh_token;
    return new;
end
$$;

create or replace function private.users_update() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    if new.id is distinct from old.id then
        raise exception 'the id of a user cannot change' using errcode = '42501';
    end if;
    if new.has_message_lock is distinct from old.has_message_lock then
        raise exception 'The message lock is switched only through set_message_lock.' using errcode = '42501';
    end if;
    update private.user_profiles
       set email = new.email, user_name = new.user_name, real_name = new.real_name,
           phone_number = new.phone_number, has_avatar = new.has_avatar, avatar_url = new.avatar_url,
           has_openai_key = new.has_openai_key, has_anthropic_key = new.has_anthropic_key,
           has_gemini_key = new.has_gemini_key, has_grok_key = new.has_grok_key,
           has_openrouter_key = new.has_openrouter_key, is_online = new.is_online,
           has_google_calendar_enabled = new.has_google_calendar_enabled,
           has_buy_me_a_coffee = new.has_buy_me_a_coffee, buy_me_a_coffee_name = new.buy_me_a_coffee_name
     where id = old.id;
    if not found then
        return null;
    end if;
    if new.message_lock_number is distinct from old.message_lock_number
       or new.openai_api_key is distinct from old.openai_api_key
       or new.anthropic_api_key is distinct from old.anthropic_api_key
       or new.gemini_api_key is distinct from old.gemini_api_key
       or new.grok_api_key is distinct from old.grok_api_key
       or new.openrouter_api_key is distinct from old.openrouter_api_key
       or new.google_calendar_refresh_token is distinct from old.google_calendar_refresh_token then
        insert into private.user_secrets (id) values (old.id) on conflict (id) do nothing;
        update private.user_secrets s
           set message_lock_number = case when new.message_lock_number is distinct from old.message_lock_number
                                           then new.message_lock_number else s.message_lock_number end,
               openai_api_key = case when new.openai_api_key is distinct from old.openai_api_key
                                     then new.openai_api_key else s.openai_api_key end,
               anthropic_api_key = case when new.anthropic_api_key is distinct from old.anthropic_api_key
                                        then new.anthropic_api_key else s.anthropic_api_key end,
               gemini_api_key = case when new.gemini_api_key is distinct from old.gemini_api_key
                                     then new.gemini_api_key else s.gemini_api_key end,
               grok_api_key = case when new.grok_api_key is distinct from old.grok_api_key
                                   then new.grok_api_key else s.grok_api_key end,
               openrouter_api_key = case when new.openrouter_api_key is distinct from old.openrouter_api_key
                                         then new.openrouter_api_key else s.openrouter_api_key end,
               google_calendar_refresh_token =
                   case when new.google_calendar_refresh_token is distinct from old.google_calendar_refresh_token
                        then new.google_calendar_refresh_token else s.google_calendar_refresh_token end
         where s.id = old.id;
    end if;
    return new;
end
$$;

-- Nor can a signed-in caller write the flag in the table itself; set_message_lock runs with its
-- owner's rights.
revoke insert, update on private.user_profiles from authenticated;
grant insert (id, email, user_name, real_name, phone_number, has_avatar, avatar_url, has_openai_key,
              has_anthropic_key, has_gemini_key, has_grok_key, has_openrouter_key, is_online,
              has_google_calendar_enabled, has_buy_me_a_coffee, buy_me_a_coffee_name)
    on private.user_profiles to authenticated;
grant update (email, user_name, real_name, phone_number, has_avatar, avatar_url, has_openai_key,
              has_anthropic_key, has_gemini_key, has_grok_key, has_openrouter_key, is_online,
              has_google_calendar_enabled, has_buy_me_a_coffee, buy_me_a_coffee_name)
    on private.user_profiles to authenticated;

-- A stored PIN is asked for whatever the flag says: a flag switched off around the PIN leaves it in
-- force.
create or replace function public.set_message_lock(enabled boolean, pin text default null,
                                                   current_pin text default null) returns jsonb
    language plpgsql security definer
    set search_path = ''
as $$
declare
    me uuid := (select auth.uid());
    checked jsonb;
begin
    if me is null then
        raise exception 'only a signed-in user has a message lock' using errcode = '42501';
    end if;
    if enabled and (pin is null or pin !~ '^[0-9]{1,12}$') then
        raise exception 'A PIN is 1 to 12 digits.' using errcode = '22023';
    end if;
    if not exists (select 1 from private.user_profiles p where p.id = me) then
        raise exception 'the caller has no profile' using errcode = '42501';
    end if;
    if exists (select 1 from private.message_locks l where l.user_id = me and l.pin_hash is not null) then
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
