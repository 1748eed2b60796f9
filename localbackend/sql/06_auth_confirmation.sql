-- Confirming the address of a new account by mail, as the hosted service does when confirmation is
-- on: the columns the hosted auth.users has for it, and the user record with them. An account
-- that never had to confirm has email_confirmed_at set from its sign-up.

alter table auth.users add column if not exists confirmation_token text;
alter table auth.users add column if not exists confirmation_sent_at timestamptz;
create index if not exists users_confirmation_token_idx on auth.users (confirmation_token)
    where confirmation_token is not null;

-- The hosted record lists the account's sign-in identities; an e-mail account has one, named by
-- its id. (An answer that hides whether an address is registered has none.)
create or replace function auth.user_json(user_id uuid) returns jsonb
    language sql stable
as $$
    select jsonb_build_object(
        'id', u.id,
        'aud', u.aud,
        'role', u.role,
        'email', u.email,
        'phone', '',
        'email_confirmed_at', u.email_confirmed_at,
        'confirmed_at', u.email_confirmed_at,
        'confirmation_sent_at', u.confirmation_sent_at,
        'recovery_sent_at', u.recovery_sent_at,
        'last_sign_in_at', u.last_sign_in_at,
        'app_metadata', u.raw_app_meta_data,
        'user_metadata', u.raw_user_meta_data,
        'identities', case when u.email is null then '[]'::jsonb else jsonb_build_array(jsonb_build_object(
            'identity_id', u.id,
            'id', u.id,
            'user_id', u.id,
            'identity_data', jsonb_build_object('sub', u.id, 'email', u.email,
                                                'email_verified', u.email_confirmed_at is not null,
                                                'phone_verified', false),
            'provider', 'email',
            'email', u.email,
            'last_sign_in_at', u.last_sign_in_at,
            'created_at', u.created_at,
            'updated_at', u.updated_at)) end,
        'created_at', u.created_at,
        'updated_at', u.updated_at,
        'is_anonymous', u.is_anonymous)
    from auth.users u
    where u.id = user_id
$$;

revoke all on function auth.user_json(uuid) from public, anon, authenticated;
