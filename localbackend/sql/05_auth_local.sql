-- What the local auth service adds to the auth schema besides the user record (auth.user_json, in
-- 06_auth_confirmation.sql with the confirmation columns it shows).

-- Recovery links are looked up by the digest of their token, which is all the table keeps.
create index if not exists flow_state_user_id_idx on auth.flow_state (user_id, created_at desc);
