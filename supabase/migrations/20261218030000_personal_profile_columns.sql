-- A profile's phone number is its owner's alone, as the secret columns are: only the own profile
-- dialog reads it. Its real name is read by its owner and by the users who follow it (the calendar
-- offers followed users as co-workers by name); every other reader gets null for both, whichever
-- way it asks, so a filter on them finds nothing either. The service role reads everything.

create or replace view public.users as
select p.id,
       p.email,
       p.user_name,
       case when p.id = (select auth.uid()) or (select auth.role()) = 'service_role'
                 or exists (select 1 from public.user_follows f
                            where f.follower_id = (select auth.uid()) and f.following_id = p.id)
            then p.real_name end as real_name,
       case when p.id = (select auth.uid()) or (select auth.role()) = 'service_role'
            then p.phone_number end as phone_number,
       p.has_avatar,
       p.avatar_url,
       p.has_message_lock,
       s.message_lock_number,
       p.has_openai_key,
       s.openai_api_key,
       p.has_anthropic_key,
       s.anthropic_api_key,
       p.has_gemini_key,
       s.gemini_api_key,
       p.has_grok_key,
       s.grok_api_key,
       p.has_openrouter_key,
       s.openrouter_api_key,
       p.is_online,
       p.has_google_calendar_enabled,
       s.google_calendar_refresh_token,
       p.has_buy_me_a_coffee,
       p.buy_me_a_coffee_name
from private.user_profiles p
left join private.user_secrets s
    on s.id = p.id and (s.id = (select auth.uid()) or (select auth.role()) = 'service_role');

-- As before; the real name and the phone number are written only when they differ from what the
-- caller saw, as the secrets are, so a caller that read them as null (an administrator without
-- claims) does not erase them.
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
    update private.user_profiles p
       set email = new.email, user_name = new.user_name,
           real_name = case when new.real_name is distinct from old.real_name then new.real_name
                            else p.real_name end,
           phone_number = case when new.phone_number is distinct from old.phone_number then new.phone_number
                               else p.phone_number end,
           has_avatar = new.has_avatar, avatar_url = new.avatar_url,
           has_openai_key = new.has_openai_key, has_anthropic_key = new.has_anthropic_key,
           has_gemini_key = new.has_gemini_key, has_grok_key = new.has_grok_key,
           has_openrouter_key = new.has_openrouter_key, is_online = new.is_online,
           has_google_calendar_enabled = new.has_google_calendar_enabled,
           has_buy_me_a_coffee = new.has_buy_me_a_coffee, buy_me_a_coffee_name = new.buy_me_a_coffee_name
     where p.id = old.id;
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
