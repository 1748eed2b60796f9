-- Accounts: public profiles, their owner-only secrets, and follow edges.
--
-- `users` is what clients read and write. It is a view over two tables so that one rule holds
-- whatever columns a caller selects: the secret columns (message-lock PIN, provider API keys, the
-- calendar refresh token) carry values only on the caller's own row. Everybody signed in reads
-- every profile; signed-out callers may read only id and user_name, to learn whether a name is
-- taken.

create table if not exists private.user_profiles (
    id uuid primary key references auth.users (id) on delete cascade,
    email text not null,
    user_name text not null unique,
    real_name text,
    phone_number text,
    has_avatar boolean not null default false,
    avatar_url text,
    has_message_lock boolean not null default false,
    has_openai_key boolean not null default false,
    has_anthropic_key boolean not null default false,
    has_gemini_key boolean not null default false,
    has_grok_key boolean not null default false,
    has_openrouter_key boolean not null default false,
    is_online boolean not null default false,
    has_google_calendar_enabled boolean not null default false,
    has_buy_me_a_coffee boolean not null default false,
    buy_me_a_coffee_name text
);

create table if not exists private.user_secrets (
    id uuid primary key references private.user_profiles (id) on delete cascade,
    message_lock_number bigint,
    openai_api_key text,
    anthropic_api_key text,
    gemini_api_key text,
    grok_api_key text,
    openrouter_api_key text,
    google_calendar_refresh_token text
);

alter table private.user_profiles enable row level security;
alter table private.user_secrets enable row level security;
grant select, insert, update on private.user_profiles, private.user_secrets to authenticated;
grant all on private.user_profiles, private.user_secrets to service_role;

-- The base tables are written only through the view's triggers, which run in the caller's role,
-- so these owner-only policies are what stops one user writing another's row.
drop policy if exists "own profile" on private.user_profiles;
create policy "own profile" on private.user_profiles for all to authenticated
    using (id = (select auth.uid())) with check (id = (select auth.uid()));
drop policy if exists "own secrets" on private.user_secrets;
create policy "own secrets" on private.user_secrets for all to authenticated
    using (id = (select auth.uid())) with check (id = (select auth.uid()));

-- Runs with its owner's rights (it reads every profile); the join admits a secrets row only for
-- the caller's own id, or for the service role.
create or replace view public.users as
select p.id,
       p.email,
       p.user_name,
       p.real_name,
       p.phone_number,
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

alter view public.users alter column has_avatar set default false;
alter view public.users alter column has_message_lock set default false;
alter view public.users alter column has_openai_key set default false;
alter view public.users alter column has_anthropic_key set default false;
alter view public.users alter column has_gemini_key set default false;
alter view public.users alter column has_grok_key set default false;
alter view public.users alter column has_openrouter_key set default false;
alter view public.users alter column is_online set default false;
alter view public.users alter column has_google_calendar_enabled set default false;
alter view public.users alter column has_buy_me_a_coffee set default false;

revoke all on public.users from anon, authenticated;
grant select (id, user_name) on public.users to anon;
grant select, insert, update on public.users to authenticated;
grant all on public.users to service_role;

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
            new.has_google_calendar_enabled, new.has_buy_me_a_coffee, new.buy_me_a_coffee_name);
    insert into private.user_secrets (id, message_lock_number, openai_api_key, anthropic_api_key, gemini_api_key,
                                      grok_api_key, openrouter_api_key, google_calendar_refresh_token)
    values (new.id, new.message_lock_number, new.openai_api_key, new.anthropic_api_key, new.gemini_api_key,
            new.grok_api_key, new.openrouter_api_key, new.google_calendar_refresh_token);
    return new;
end
$$;

-- Another user's row is skipped (0 rows updated), as row-level security does for plain tables.
-- Secret columns are written only when the new value differs from what the caller saw, so a
-- caller that could not see a secret (an administrator without claims) does not erase it.
create or replace function private.users_update() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    if new.id is distinct from old.id then
        raise exception 'the id of a user cannot change' using errcode = '42501';
    end if;
    update private.user_profiles
       set email = new.email, user_name = new.user_name, real_name = new.real_name,
           phone_number = new.phone_number, has_avatar = new.has_avatar, avatar_url = new.avatar_url,
           has_message_lock = new.has_message_lock, has_openai_key = new.has_openai_key,
           has_anthropic_key = new.has_anthropic_key, has_gemini_key = new.has_gemini_key,
           has_grok_key = new.has_grok_key, has_openrouter_key = new.has_openrouter_key,
           is_online = new.is_online, has_google_calendar_enabled = new.has_google_calendar_enabled,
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

-- Clients never delete profiles (accounts go with their auth user); the service role may.
create or replace function private.users_delete() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    delete from private.user_profiles where id = old.id;
    if not found then
        return null;
    end if;
    return old;
end
$$;

drop trigger if exists users_insert on public.users;
create trigger users_insert instead of insert on public.users
    for each row execute function private.users_insert();
drop trigger if exists users_update on public.users;
create trigger users_update instead of update on public.users
    for each row execute function private.users_update();
drop trigger if exists users_delete on public.users;
create trigger users_delete instead of delete on public.users
    for each row execute function private.users_delete();

-- Follow edges.
create table if not exists public.user_follows (
    id uuid primary key default gen_random_uuid(),
    follower_id uuid not null references private.user_profiles (id) on delete cascade,
    following_id uuid not null references private.user_profiles (id) on delete cascade,
    unique (follower_id, following_id)
);
create index if not exists user_follows_following_id_idx on public.user_follows (following_id);

alter table public.user_follows enable row level security;
drop policy if exists "follow edges of the caller are readable" on public.user_follows;
create policy "follow edges of the caller are readable" on public.user_follows for select to authenticated
    using (follower_id = (select auth.uid()) or following_id = (select auth.uid()));
drop policy if exists "users follow as themselves" on public.user_follows;
create policy "users follow as themselves" on public.user_follows for insert to authenticated
    with check (follower_id = (select auth.uid()));
drop policy if exists "users unfollow as themselves" on public.user_follows;
create policy "users unfollow as themselves" on public.user_follows for delete to authenticated
    using (follower_id = (select auth.uid()));
