-- The realtime change log. Every row change of a table in the publication supabase_realtime is
-- written to realtime.changes by a trigger, and only the new entry's id (with its table and type)
-- is sent with NOTIFY: a notification carries at most 8000 bytes, a row may be far larger. The
-- realtime service reads the entry, decides per subscriber whether it may see the row, and sends it on.
--
-- Nothing here is reachable through the API roles. Applied as superuser; safe to run again.

create schema if not exists realtime;
revoke all on schema realtime from public;

create table if not exists realtime.changes (
    id bigserial primary key,
    schema_name text not null,
    table_name text not null,
    type text not null check (type in ('INSERT', 'UPDATE', 'DELETE')),
    record jsonb,      -- the new row (INSERT, UPDATE)
    old_record jsonb,  -- the whole old row (UPDATE, DELETE); subscribers get only its key
    committed_at timestamptz not null default clock_timestamp()
);
create index if not exists changes_committed_at_idx on realtime.changes (committed_at);
revoke all on realtime.changes from public;

-- Runs as its owner so that any caller's write can log; it reads nothing the caller chose.
create or replace function realtime.log_change() returns trigger
    language plpgsql security definer set search_path = pg_catalog
as $$
declare
    change_id bigint;
begin
    insert into realtime.changes (schema_name, table_name, type, record, old_record)
    values (tg_table_schema, tg_table_name, tg_op,
            case when tg_op <> 'DELETE' then to_jsonb(new) end,
            case when tg_op <> 'INSERT' then to_jsonb(old) end)
    returning id into change_id;
    perform pg_notify('realtime_changes',
                      json_build_object('id', change_id, 'schema', tg_table_schema, 'table', tg_table_name,
                                        'type', tg_op)::text);
    return null;
end
$$;
revoke all on function realtime.log_change() from public;

-- Every table in the publication logs its changes; a table that left it stops.
create or replace function realtime.install_triggers() returns void
    language plpgsql set search_path = pg_catalog
as $$
declare
    target record;
begin
    for target in
        select format('%I.%I', p.schemaname, p.tablename)::regclass as rel
        from pg_publication_tables p
        join pg_class c on c.oid = format('%I.%I', p.schemaname, p.tablename)::regclass
        where p.pubname = 'supabase_realtime' and c.relkind = 'r'
    loop
        execute format('create or replace trigger realtime_log_change after insert or update or delete on %s '
                       'for each row execute function realtime.log_change()', target.rel);
    end loop;
    for target in
        select t.tgrelid::regclass as rel
        from pg_trigger t
        join pg_class c on c.oid = t.tgrelid
        where t.tgname = 'realtime_log_change'
          and not exists (select 1 from pg_publication_tables p
                          where p.pubname = 'supabase_realtime'
                            and p.schemaname = c.relnamespace::regnamespace::text
                            and p.tablename = c.relname)
    loop
        execute format('drop trigger realtime_log_change on %s', target.rel);
    end loop;
end
$$;
revoke all on function realtime.install_triggers() from public;

-- Tables added to the publication later (by a migration, or a test) log at once.
create or replace function realtime.on_publication_change() returns event_trigger
    language plpgsql
as $$
begin
    perform realtime.install_triggers();
end
$$;
revoke all on function realtime.on_publication_change() from public;

drop event trigger if exists realtime_publication_change;
create event trigger realtime_publication_change on ddl_command_end
    when tag in ('CREATE PUBLICATION', 'ALTER PUBLICATION')
    execute function realtime.on_publication_change();

create or replace function realtime.prune_changes(keep interval) returns bigint
    language sql set search_path = pg_catalog
as $$
    with gone as (delete from realtime.changes where committed_at < clock_timestamp() - keep returning 1)
    select count(*) from gone
$$;
revoke all on function realtime.prune_changes(interval) from public;

create or replace function realtime.primary_key_columns(rel regclass) returns text[]
    language sql stable set search_path = pg_catalog
as $$
    select coalesce(array_agg(a.attname::text order by k.ord), '{}')
    from pg_index i
    cross join lateral unnest(i.indkey) with ordinality as k(attnum, ord)
    join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum
    where i.indrelid = rel and i.indisprimary
$$;
revoke all on function realtime.primary_key_columns(regclass) from public;

-- What a join asks for, checked and resolved once: the relation, and the published tables whose
-- changes reach it. A view is fed by the published tables it reads whose key columns it shows
-- under the same names, so its subscribers see the view's row for that key.
create or replace function realtime.describe_subscription(schema_name text, table_name text,
                                                          filter_column text) returns jsonb
    language plpgsql stable set search_path = pg_catalog
as $$
declare
    rel regclass;
    kind "char";
    sources jsonb;
begin
    select c.oid, c.relkind into rel, kind
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = schema_name and c.relname = table_name and c.relkind in ('r', 'p', 'v', 'm');
    if rel is null then
        return jsonb_build_object('error', format('relation "%s.%s" does not exist', schema_name, table_name));
    end if;
    if filter_column is not null and not exists (
            select 1 from pg_attribute
            where attrelid = rel and attname = filter_column and attnum > 0 and not attisdropped) then
        return jsonb_build_object('error', format('column "%s" does not exist in "%s.%s"',
                                                  filter_column, schema_name, table_name));
    end if;
    if kind in ('r', 'p') then
        sources := jsonb_build_array(jsonb_build_array(schema_name, table_name));
        if not exists (select 1 from pg_publication_tables p
                       where p.pubname = 'supabase_realtime' and p.schemaname = schema_name
                         and p.tablename = table_name) then
            return jsonb_build_object('error', format('"%s.%s" is not in the publication supabase_realtime',
                                                      schema_name, table_name));
        end if;
    else
        select coalesce(jsonb_agg(distinct jsonb_build_array(p.schemaname, p.tablename)), '[]')
        into sources
        from pg_rewrite r
        join pg_depend d on d.classid = 'pg_rewrite'::regclass and d.objid = r.oid
                        and d.refclassid = 'pg_class'::regclass and d.refobjid <> r.ev_class
        join pg_class base on base.oid = d.refobjid
        join pg_namespace bn on bn.oid = base.relnamespace
        join pg_publication_tables p on p.pubname = 'supabase_realtime'
                                    and p.schemaname = bn.nspname and p.tablename = base.relname
        where r.ev_class = rel
          and cardinality(realtime.primary_key_columns(base.oid)) > 0
          and not exists (select 1 from unnest(realtime.primary_key_columns(base.oid)) as key(name)
                          where not exists (select 1 from pg_attribute va
                                            where va.attrelid = rel and va.attname = key.name
                                              and not va.attisdropped));
        if sources = '[]' then
            return jsonb_build_object('error', format('no published table feeds the view "%s.%s"',
                                                      schema_name, table_name));
        end if;
    end if;
    return jsonb_build_object('relation', rel::oid, 'view', kind not in ('r', 'p'), 'sources', sources);
end
$$;
revoke all on function realtime.describe_subscription(text, text, text) from public;

-- The function that reads, as a given subscriber, the row of `rel` whose key is in a change's
-- record: it takes the subscriber's role and claims (as for a request, so the read policies decide)
-- for its one statement and gives the role back. For a table it returns '{}' when the row is
-- visible, for a view the view's row; null when nothing is visible. One function per relation, made
-- on first use, because its statement is then planned once per role rather than once per check.
create or replace function realtime.row_reader(rel regclass, base regclass, key_columns text[], is_view boolean)
    returns text
    language plpgsql set search_path = pg_catalog
as $$
declare
    reader text := format('realtime.%I', format('read_%s_%s', rel::oid, base::oid));
begin
    if to_regproc(reader) is null then
        execute format($body$
            create function %1$s(role_name text, claims jsonb, record jsonb) returns jsonb
                language plpgsql set search_path = pg_catalog
            as $reader$
            declare
                key_row %3$s := jsonb_populate_record(null::%3$s, record);
                found_row jsonb;
            begin
                perform set_config('role', role_name, true);
                perform set_config('request.jwt.claims', claims::text, true);
                perform set_config('request.jwt.claim.sub', coalesce(claims ->> 'sub', ''), true);
                perform set_config('request.jwt.claim.role', role_name, true);
                select %4$s into found_row from %2$s v where %5$s limit 1;
                perform set_config('role', 'none', true);
                return found_row;
            end
            $reader$;
            revoke all on function %1$s(text, jsonb, jsonb) from public;
            $body$,
            reader, rel, base,
            case when is_view then 'to_jsonb(v)' else quote_literal('{}') || '::jsonb' end,
            (select string_agg(format('v.%1$I = key_row.%1$I', k), ' and ') from unnest(key_columns) as k));
    end if;
    return reader;
end
$$;
revoke all on function realtime.row_reader(regclass, regclass, text[], boolean) from public;

-- Whether `row_json`, read as a row of `rel`, passes a filter {column, op, values}; the comparison is
-- the column type's own.
create or replace function realtime.filter_admits(rel regclass, filter jsonb, column_type text, row_json jsonb)
    returns boolean
    language plpgsql set search_path = pg_catalog
as $$
declare
    admitted boolean;
begin
    if filter ->> 'op' = 'in' then
        execute format('select (jsonb_populate_record(null::%s, $1)).%I = any ($2::%s[])',
                       rel, filter ->> 'column', column_type)
            into admitted using row_json, array(select jsonb_array_elements_text(filter -> 'values'));
    else
        execute format('select (jsonb_populate_record(null::%s, $1)).%I %s $2::%s',
                       rel, filter ->> 'column',
                       case filter ->> 'op'
                           when 'eq' then '=' when 'neq' then '<>' when 'lt' then '<'
                           when 'lte' then '<=' when 'gt' then '>' when 'gte' then '>='
                       end,
                       column_type)
            into admitted using row_json, filter -> 'values' ->> 0;
    end if;
    return coalesce(admitted, false);
end
$$;
revoke all on function realtime.filter_admits(regclass, jsonb, text, jsonb) from public;

-- Decides who receives one logged change. `subscriptions` lists the candidates the service found
-- by table and event: [{key, relation (oid), role, claims, filter: {column, op, values} | null}].
--
-- INSERT and UPDATE reach a subscriber whose filter admits the new row and who can select the row
-- as themself; for a view the row is read from the view, as the subscriber. DELETE cannot be
-- checked against a row that is gone: it reaches every subscriber allowed to read the table whose
-- filter admits the old row, and carries only the key. Subscribers with the same identity on the
-- same relation are checked once.
--
-- A policy or a cast that fails makes the whole call fail unless `careful` is set; then that
-- subscriber just does not get the change. Each careful check costs a subtransaction, which is
-- slow with a role change in it, so callers try the plain call first.
--
-- The result groups the receivers by what they get, so that each payload is built once:
-- {type, commit_timestamp, errors, groups: [{schema, table, columns, record, old_record, keys}]}.
create or replace function realtime.match_change(change_id bigint, subscriptions jsonb,
                                                 careful boolean default false) returns jsonb
    language plpgsql set search_path = pg_catalog
as $$
declare
    c realtime.changes;
    base regclass;
    key_columns text[];
    full_identity boolean;
    row_security boolean;
    subscription jsonb;
    rel regclass;
    role_name text;
    is_view boolean;
    filter jsonb;
    filter_type text;
    filter_row jsonb;
    visible boolean;
    view_row jsonb;
    identity_key text;
    checked jsonb := '{}';
    relation_key text;
    relations jsonb := '{}'; -- per relation and role: {view, readable, reader}
    reader text;
    group_id text;
    groups jsonb := '{}';
    group_keys jsonb := '{}'; -- kept apart, so adding a receiver never copies the group's rows
    columns jsonb;
    hidden text[];
    record_out jsonb;
    old_out jsonb;
    errors jsonb := null;
begin
    select * into c from realtime.changes where id = change_id;
    if not found then
        return null;
    end if;
    base := to_regclass(format('%I.%I', c.schema_name, c.table_name));
    if base is null then
        return null;
    end if;
    key_columns := realtime.primary_key_columns(base);
    select relreplident = 'f', relrowsecurity into full_identity, row_security from pg_class where oid = base;
    if cardinality(key_columns) = 0 then
        errors := '["Error 400: Bad Request, no primary key"]';
    end if;

    for subscription in select value from jsonb_array_elements(subscriptions) loop
        rel := (subscription ->> 'relation')::oid::regclass;
        role_name := subscription ->> 'role';
        filter := nullif(subscription -> 'filter', 'null');
        relation_key := rel::oid::text || '/' || role_name;
        if not relations ? relation_key then
            select relkind not in ('r', 'p') into is_view from pg_class where oid = rel;
            relations := relations || jsonb_build_object(relation_key, jsonb_build_object(
                'view', is_view,
                'readable', case when is_view is null or cardinality(key_columns) = 0
                                      or role_name not in ('anon', 'authenticated', 'service_role') then false
                                 else has_table_privilege(role_name, rel, 'SELECT') end,
                'reader', case when is_view is not null and cardinality(key_columns) > 0 and c.type <> 'DELETE'
                               then realtime.row_reader(rel, base, key_columns, is_view) end));
        end if;
        if not (relations -> relation_key ->> 'readable')::boolean then
            continue;
        end if;
        is_view := (relations -> relation_key ->> 'view')::boolean;
        reader := relations -> relation_key ->> 'reader';
        filter_type := null;
        if filter is not null then
            select format_type(atttypid, atttypmod) into filter_type
            from pg_attribute
            where attrelid = rel and attname = filter ->> 'column' and attnum > 0 and not attisdropped;
            if filter_type is null then
                continue;
            end if;
        end if;

        view_row := null;
        if c.type = 'DELETE' then
            visible := true;
            filter_row := c.old_record;
        else
            identity_key := rel::oid::text || '/' || role_name || '/' || (subscription -> 'claims')::text;
            if not checked ? identity_key then
                if careful then
                    begin
                        execute format('select %s($1, $2, $3)', reader)
                            into view_row using role_name, subscription -> 'claims', c.record;
                    exception when others then
                        view_row := null;
                    end;
                else
                    execute format('select %s($1, $2, $3)', reader)
                        into view_row using role_name, subscription -> 'claims', c.record;
                end if;
                checked := checked || jsonb_build_object(identity_key, coalesce(view_row, 'null'::jsonb));
            end if;
            view_row := nullif(checked -> identity_key, 'null'::jsonb);
            visible := view_row is not null;
            if not is_view then
                view_row := null;
            end if;
            filter_row := coalesce(view_row, c.record);
        end if;
        if visible and filter is not null then
            if careful then
                begin
                    visible := realtime.filter_admits(rel, filter, filter_type, filter_row);
                exception when others then
                    visible := false;
                end;
            else
                visible := realtime.filter_admits(rel, filter, filter_type, filter_row);
            end if;
        end if;
        if not visible then
            continue;
        end if;

        group_id := case when view_row is not null then rel::oid::text || '/' || (subscription ->> 'key')
                         else rel::oid::text || '/' || role_name end;
        if not groups ? group_id then
            select coalesce(jsonb_agg(jsonb_build_object('name', a.attname, 'type', t.typname) order by a.attnum)
                                filter (where has_column_privilege(role_name, rel, a.attnum, 'SELECT')), '[]'),
                   coalesce(array_agg(a.attname::text)
                                filter (where not has_column_privilege(role_name, rel, a.attnum, 'SELECT')), '{}')
            into columns, hidden
            from pg_attribute a join pg_type t on t.oid = a.atttypid
            where a.attrelid = rel and a.attnum > 0 and not a.attisdropped;
            record_out := case when c.type = 'DELETE' then null
                               else coalesce(view_row, c.record) - hidden end;
            if c.type = 'INSERT' then
                old_out := null;
            elsif not is_view and full_identity and (c.type = 'UPDATE' or not row_security) then
                old_out := c.old_record - hidden;
            else
                old_out := (select coalesce(jsonb_object_agg(k, c.old_record -> k), '{}')
                            from unnest(key_columns) as k);
            end if;
            groups := groups || jsonb_build_object(group_id, jsonb_build_object(
                'schema', (select n.nspname from pg_class r join pg_namespace n on n.oid = r.relnamespace
                           where r.oid = rel),
                'table', (select relname from pg_class where oid = rel),
                'columns', columns,
                'record', record_out,
                'old_record', old_out));
            group_keys := group_keys || jsonb_build_object(group_id, '[]'::jsonb);
        end if;
        group_keys := jsonb_set(group_keys, array[group_id], (group_keys -> group_id) || (subscription -> 'key'));
    end loop;

    return jsonb_build_object(
        'type', c.type,
        'commit_timestamp', to_char(c.committed_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
        'errors', errors,
        'groups', (select coalesce(jsonb_agg(g.value || jsonb_build_object('keys', group_keys -> g.key)), '[]')
                   from jsonb_each(groups) g));
end
$$;
revoke all on function realtime.match_change(bigint, jsonb, boolean) from public;
