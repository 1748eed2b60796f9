-- Extensions and the schema of helper functions the row-level security policies share.

-- Embeddings use the vector type; where the platform already provides one, keep it.
do $$
begin
    if not exists (select 1 from pg_type where typname = 'vector') then
        create extension if not exists vector with schema extensions;
    end if;
end
$$;

-- Helpers that policies call: they run with their owner's rights so that a policy of one table can
-- look at another table (or at its own) without recursing into that table's policies. The schema is
-- not exposed through the API; the API roles only need to be able to call into it.
create schema if not exists private;
revoke all on schema private from public;
grant usage on schema private to anon, authenticated, service_role;

-- A text that may hold a UUID (relation targets can also be canvas or PDF ids).
create or replace function private.to_uuid(value text) returns uuid
    language sql immutable
    set search_path = ''
as $$
    select case when value ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
                then value::uuid end
$$;
