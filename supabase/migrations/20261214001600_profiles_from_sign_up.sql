-- The database makes the profile row of every account the app signs up, in the same transaction
-- as the account, from the sign-up's metadata (`data: {"user_name": …}`). Where the address must
-- be confirmed first the app has no session at sign-up and could not write the row itself; this
-- way no account is left without its profile. An account made without a user name (by an
-- administrator, say) gets none: its profile is written by whoever made it.
--
-- The row is what the app wrote at sign-up before: empty real name and phone number, no picture,
-- a lock number of 0 and no provider keys. A user name that is taken fails the sign-up.
create or replace function private.create_profile_of_new_user() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
declare
    chosen_name text := nullif(new.raw_user_meta_data ->> 'user_name', '');
begin
    if chosen_name is null then
        return null;
    end if;
    insert into private.user_profiles (id, email, user_name, real_name, phone_number, avatar_url)
    values (new.id, coalesce(new.email, 'no-email@orvendal.invalid'), chosen_name, '', '', 'undefined')
    on conflict (id) do nothing;
    insert into private.user_secrets (id, message_lock_number, openai_api_key, anthropic_api_key, gemini_api_key,
                                      grok_api_key, openrouter_api_key)
    values (new.id, 0, 'undefined', 'undefined', 'undefined', 'undefined', 'undefined')
    on conflict (id) do nothing;
    return null;
end
$$;
drop trigger if exists create_profile_of_new_user on auth.users;
create trigger create_profile_of_new_user after insert on auth.users
    for each row execute function private.create_profile_of_new_user();

-- The app's own insert of its new row, after signing in, now meets the row made above: it writes
-- its values over the own row instead of failing. Another user's row still refuses the insert.
create or replace function private.users_insert() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    insert into private.user_profiles (id, email, user_name, real_name, phone_number, has_avatar, avatar_url,
                                       has_message_lock, has_openai_key, has_anthropic_key, has_gemini_key,
                                       has_grok_key, has_openrouter_key, is_online,
                                       has_google_calendar_enabled, has_buy_me_a_coffee, buy_me_a_coffee_name)
    values (new.id, new.email, new.user_name, new.real_name, new.phone_number, new.has_avatar, new.avatar_url,
            new.has_message_lock, new.has_openai_key, new.has_anthropic_key, new.has_gemini_key,
            new.has_grok_key, new.has_openrouter_key, new.is_online,
            new.has_google_calendar_enabled, new.has_buy_me_a_coffee, new.buy_me_a_coffee_name)
    on conflict (id) do update
        set email = excluded.email, user_name = excluded.user_name, real_name = excluded.real_name,
            phone_number = excluded.phone_number, has_avatar = excluded.has_avatar,
            avatar_url = excluded.avatar_url, has_message_lock = excluded.has_message_lock,
            has_openai_key = excluded.has_openai_key, has_anthropic_key = excluded.has_anthropic_key,
            has_gemini_key = excluded.has_gemini_key, has_grok_key = excluded.has_grok_key,
            has_openrouter_key = excluded.has_openrouter_key, is_online = excluded.is_online,
            has_google_calendar_enabled = excluded.has_google_calendar_enabled,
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
