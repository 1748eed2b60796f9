-- What the local auth service adds to the auth schema: the user record in the shape the auth API
-- answers with. Only the gateway (superuser) calls it; the API roles never see auth rows.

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
        'recovery_sent_at', u.recovery_sent_at,
        'last_sign_in_at', u.last_sign_in_at,
        'app_metadata', u.raw_app_meta_data,
        'user_metadata', u.raw_user_meta_data,
        'identities', '[]'::jsonb,
        'created_at', u.created_at,
        'updated_at', u.updated_at,
        'is_anonymous', u.is_anonymous)
    from auth.users u
    where u.id = user_id
$$;

revoke all on function auth.user_json(uuid) from public, anon, authenticated;

-- Recovery links are looked up by the digest of their token, which is all the table keeps.
create index if not exists flow_state_user_id_idx on auth.flow_state (user_id, created_at desc);
