-- The realtime change log. Every row change of a table in the publication supabase_realtime is
-- written to realtime.changes by a trigger, and only the new entry's id (with its table and type)
-- is sent with NOTIFY: a notification carries at most 8000 bytes, a row may be far larger. The
-- realtime service reads the entry, decides per subscriber whether it may see the row images it
-- holds (never the row as it is by then), and sends it on.
--
-- Nothing here is reachable through the API roles. Applied as superuser; safe to run again.

create schema if not exists realtime;
revoke all on schema realtime from public;

create table if not exists realtime.changes (
    id bigserial primary key,
    schema_name text not null,
    table_name text not null,
    type text not null check (type in ('INSERT', 'UPDATE', 'DELETE')),
    record jsonb,      -- the whole new row (INSERT, UPDATE)
    old_record jsonb,  -- the whole old row (UPDATE, DELETE); subscribers mostly get only its key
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

-- This and the other catalog look-ups that run for every change (read_condition,
-- read_condition_is_shared, filter_operand_type) are PL/pgSQL rather than SQL functions so that each
-- keeps its plan for the session: a SQL function with a SET clause is planned anew on every call,
-- which costs more than running it.
create or replace function realtime.primary_key_columns(rel regclass) returns text[]
    language plpgsql stable set search_path = pg_catalog
as $$
begin
    return (
        select coalesce(array_agg(a.attname::text order by k.ord), '{}')
        from pg_index i
        cross join lateral unnest(i.indkey) with ordinality as k(attnum, ord)
        join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum
        where i.indrelid = rel and i.indisprimary
    );
end
$$;
revoke all on function realtime.primary_key_columns(regclass) from public;

-- What a join asks for, checked and resolved once. Only a table of the publication supabase_realtime
-- is served, as the hosted service does: its changes come from logical replication, which carries
-- published tables only, so a view (or any other relation) is refused with the reason.
create or replace function realtime.describe_subscription(schema_name text, table_name text,
                                                          filter_column text) returns jsonb
    language plpgsql stable set search_path = pg_catalog
as $$
declare
    rel regclass;
begin
    select c.oid into rel
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = schema_name and c.relname = table_name;
    if rel is null then
        return jsonb_build_object('error', format('relation "%s.%s" does not exist', schema_name, table_name));
    end if;
    if not exists (select 1 from pg_publication_tables p
                   where p.pubname = 'supabase_realtime' and p.schemaname = schema_name
                     and p.tablename = table_name) then
        return jsonb_build_object('error', format('"%s.%s" is not a table of the publication supabase_realtime',
                                                  schema_name, table_name));
    end if;
    if filter_column is not null and not exists (
            select 1 from pg_attribute
            where attrelid = rel and attname = filter_column and attnum > 0 and not attisdropped) then
        return jsonb_build_object('error', format('column "%s" does not exist in "%s.%s"',
                                                  filter_column, schema_name, table_name));
    end if;
    return jsonb_build_object('relation', rel::oid);
end
$$;
revoke all on function realtime.describe_subscription(text, text, text) from public;

-- Earlier versions read the live row instead of the change's own image.
drop function if exists realtime.row_reader(regclass, regclass, text[], boolean);
drop function if exists realtime.match_change(bigint, jsonb, boolean);
drop function if exists realtime.filter_admits(regclass, jsonb, text, jsonb);

-- The read policies of `rel` that bind `role_name`, as one condition on the relation's columns
-- (bare, or qualified by the relation's name, as PostgreSQL prints policies), printed for
-- search_path = pg_catalog: 'true' when row-level security does not bind the role, and a false
-- condition when no policy lets it read anything. Permissive policies are or-ed, restrictive ones
-- and-ed on top, as PostgreSQL does.
create or replace function realtime.read_condition(rel regclass, role_name text) returns text
    language plpgsql stable set search_path = pg_catalog
as $$
begin
    return (
        with applicable as (
            select p.polpermissive as permissive, '(' || pg_get_expr(p.polqual, p.polrelid) || ')' as qual
            from pg_policy p
            where p.polrelid = rel and p.polcmd in ('r', '*') and p.polqual is not null
              and exists (select 1 from unnest(p.polroles) as r(oid)
                          where case when r.oid = 0 then true else pg_has_role(role_name, r.oid, 'USAGE') end)
        )
        select case
            when not c.relrowsecurity or a.rolsuper or a.rolbypassrls
                 or (pg_has_role(role_name, c.relowner, 'USAGE') and not c.relforcerowsecurity) then 'true'
            else '(' || coalesce((select string_agg(qual, ' or ') from applicable where permissive), 'false') || ')'
                 || coalesce((select ' and ' || string_agg(qual, ' and ') from applicable where not permissive), '')
        end
        from pg_class c, pg_roles a
        where c.oid = rel and a.rolname = role_name
    );
end
$$;
revoke all on function realtime.read_condition(regclass, text) from public;

-- Whether the read condition of `rel` for `role_name` gives every request the same answer: the
-- policies that bind the role call only immutable functions and operators and read no other
-- relation, so nothing of the caller's claims can reach them. Then one check of a row image answers
-- for every subscriber in that role (a table everyone signed in may read is checked once, not once
-- per user).
create or replace function realtime.read_condition_is_shared(rel regclass, role_name text) returns boolean
    language plpgsql stable set search_path = pg_catalog
as $$
begin
    return (
        select not exists (
            select 1
            from pg_policy p
            join pg_depend d on d.classid = 'pg_policy'::regclass and d.objid = p.oid
            left join pg_proc f on d.refclassid = 'pg_proc'::regclass and f.oid = d.refobjid
            left join pg_operator o on d.refclassid = 'pg_operator'::regclass and o.oid = d.refobjid
            left join pg_proc oper on oper.oid = o.oprcode
            where p.polrelid = rel and p.polcmd in ('r', '*')
              and exists (select 1 from unnest(p.polroles) as r(oid)
                          where case when r.oid = 0 then true else pg_has_role(role_name, r.oid, 'USAGE') end)
              and ((d.refclassid = 'pg_class'::regclass and d.refobjid <> rel)
                   or (d.refclassid = 'pg_proc'::regclass and f.provolatile is distinct from 'i')
                   or (d.refclassid = 'pg_operator'::regclass and oper.provolatile is distinct from 'i'))
        )
    );
end
$$;
revoke all on function realtime.read_condition_is_shared(regclass, text) from public;

-- Earlier versions also served views.
drop function if exists realtime.view_query(regclass, text);
drop function if exists realtime.checker(regclass, regclass, text);

-- The function that tells, for one row image of the published table `rel`, whether each of a list
-- of subscribers in one role may read it: it takes the role and, per subscriber, the claims (as a
-- request would, so the read policies decide), and gives the role back. The image is a change's
-- own row, never the row as it is later, so a change is judged by what it wrote; policies that look
-- at other tables see them as they are now.
--
-- Made on first use and named after its text, so that a changed policy gets a new one; its
-- statement is planned once per session rather than once per subscriber. Its signature:
-- (claims text[], subs text[], image jsonb, careful boolean) → boolean[]; with `careful`, a
-- subscriber whose check fails gets null instead of failing the call.
create or replace function realtime.checker(rel regclass, role_name text) returns text
    language plpgsql set search_path = pg_catalog
as $$
declare
    rel_name text;
    check_query text;
    body text;
    checker_name text;
begin
    select c.relname into rel_name from pg_class c where c.oid = rel;
    check_query := format('select exists (select 1 from (select (realtime_check.change_row).*) as %I where %s)',
                          rel_name, realtime.read_condition(rel, role_name));
    -- Unqualified names in a policy are columns, whatever this function calls its own.
    body := format($body$
#variable_conflict use_column
<<realtime_check>>
declare
    change_row %1$s := jsonb_populate_record(null::%1$s, image);
    answers boolean[] := '{}';
    answer boolean;
begin
    perform set_config('role', %2$L, true);
    perform set_config('request.jwt.claim.role', %2$L, true);
    for i in 1 .. coalesce(array_length(claims, 1), 0) loop
        perform set_config('request.jwt.claims', claims[i], true);
        perform set_config('request.jwt.claim.sub', subs[i], true);
        if careful then
            begin
                answer := (%3$s);
            exception when others then
                answer := null;
            end;
        else
            answer := (%3$s);
        end if;
        answers := array_append(answers, answer);
    end loop;
    perform set_config('role', 'none', true);
    return answers;
end
$body$, rel, role_name, check_query);
    checker_name := format('check_%s_%s', rel::oid, md5(body));
    if to_regproc(format('realtime.%I', checker_name)) is null then
        execute format('create function realtime.%I(claims text[], subs text[], image jsonb, careful boolean) '
                       'returns boolean[] language plpgsql set search_path = pg_catalog as %L',
                       checker_name, body);
        execute format('revoke all on function realtime.%I(text[], text[], jsonb, boolean) from public',
                       checker_name);
    end if;
    return format('realtime.%I', checker_name);
end
$$;
revoke all on function realtime.checker(regclass, text) from public;

create or replace function realtime.filter_operator(op text) returns text
    language sql immutable set search_path = pg_catalog
as $$
    select case op when 'eq' then '=' when 'neq' then '<>' when 'lt' then '<'
                   when 'lte' then '<=' when 'gt' then '>' when 'gte' then '>=' when 'in' then '= any' end
$$;
revoke all on function realtime.filter_operator(text) from public;

-- The type a filter's operand is read as: the column's own, or an array of it for `in`.
create or replace function realtime.filter_operand_type(rel regclass, column_name text, op text) returns text
    language plpgsql stable set search_path = pg_catalog
as $$
begin
    return (
        select format_type(atttypid, atttypmod) || case when op = 'in' then '[]' else '' end
        from pg_attribute
        where attrelid = rel and attname = column_name and attnum > 0 and not attisdropped
    );
end
$$;
revoke all on function realtime.filter_operand_type(regclass, text, text) from public;

-- Whether `row_json`, read as a row of `rel`, passes the filter `column op operand`; the comparison
-- is the column type's own. The operand of `in` is an array literal of the type.
create or replace function realtime.filter_admits(rel regclass, column_name text, op text, operand text,
                                                  row_json jsonb) returns boolean
    language plpgsql set search_path = pg_catalog
as $$
declare
    admitted boolean;
begin
    execute format('select (jsonb_populate_record(null::%s, $1)).%I %s ($2::%s)', rel, column_name,
                   realtime.filter_operator(op), realtime.filter_operand_type(rel, column_name, op))
        into admitted using row_json, operand;
    return coalesce(admitted, false);
end
$$;
revoke all on function realtime.filter_admits(regclass, text, text, text, jsonb) from public;

-- Which entries of `rel` a table's row image does not pass. Entry p has the filter
-- `columns[p] ops[p] operands[p]` (none when columns[p] is null); only filters on `filter_columns`
-- are compared (all when that is null). The positions (from 1) of those that do not admit
-- `row_json` come back. All filters on one column with one operator are compared in one statement,
-- so a thousand subscribers filtering on their own id cost one comparison each, not one statement
-- each. A filter that cannot be compared (an operand that is no input of the column's type) admits
-- nothing and spoils no other.
create or replace function realtime.rejecting_filters(rel regclass, row_json jsonb, filter_columns text[],
                                                      relations oid[], columns text[], ops text[],
                                                      operands text[]) returns int[]
    language plpgsql set search_path = pg_catalog
as $$
declare
    same record;
    found int[];
    rejected int[] := '{}';
    member int;
begin
    for same in
        select f.column_name, f.op, array_agg(f.pos::int) as members, array_agg(f.operand) as operands
        from unnest(relations, columns, ops, operands) with ordinality as f(relation, column_name, op, operand, pos)
        where f.relation = rel and f.column_name is not null
          and (filter_columns is null or f.column_name = any (filter_columns))
        group by f.column_name, f.op
    loop
        begin
            execute format(
                'with image as materialized (select (jsonb_populate_record(null::%s, $1)).%I as value) '
                'select array_agg(f.pos) from image, unnest($2::int[], $3::text[]) as f(pos, operand) '
                'where not coalesce(image.value %s (f.operand::%s), false)',
                rel, same.column_name, realtime.filter_operator(same.op),
                realtime.filter_operand_type(rel, same.column_name, same.op))
                into found using row_json, same.members, same.operands;
        exception when others then
            found := '{}';
            foreach member in array same.members loop
                begin
                    if not realtime.filter_admits(rel, same.column_name, same.op, operands[member], row_json) then
                        found := array_append(found, member);
                    end if;
                exception when others then
                    found := array_append(found, member);
                end;
            end loop;
        end;
        rejected := rejected || coalesce(found, '{}');
    end loop;
    return rejected;
end
$$;
revoke all on function realtime.rejecting_filters(regclass, jsonb, text[], oid[], text[], text[], text[]) from public;

-- Decides who receives one logged change. The service groups its subscriptions before asking: each
-- distinct subscriber identity once, in `roles`, `subs` and `claims` (the claims' JSON text), and
-- each distinct entry once, as its relation (`relations`), its identity (`identities`, an index into
-- the identity arrays, from 0) and its filter (`filter_columns`, `filter_ops`, `filter_operands`;
-- a null column for none, an array literal as the operand of `in`). So a check is made once per
-- identity, and a filter compared once per entry, however many sockets share them. (Arrays rather
-- than JSON: a thousand identities are half a megabyte of claims to read on every change.)
--
-- Every decision is taken on the change's own row image (the new row; the old one for DELETE), under
-- the subscriber's role and claims: INSERT and UPDATE reach a subscriber whose filter admits the new
-- row and whose read policies admit it; DELETE one whose read policies admitted the old row. What a
-- DELETE shows is what the hosted service sends: the key only (the whole old row for REPLICA
-- IDENTITY FULL tables without row-level security), and a filter lets it through only when its
-- column is in that old record and admits it; a filter on any other column never does, so a live
-- list filtered on such a column must listen for deletes without a filter. An UPDATE of a REPLICA
-- IDENTITY FULL table carries the old row only to those who could read it too.
--
-- A policy that fails makes the whole call fail unless `careful` is set; then that subscriber just
-- does not get the change. Each careful check costs a subtransaction, which is slow with a role
-- change in it, so callers try the plain call first. A filter that cannot be compared never fails
-- the call.
--
-- The result groups the receiving entries by what they get, so that each payload is built once:
-- {type, commit_timestamp, errors, groups: [{schema, table, columns, record, old_record, audiences}]},
-- `audiences` naming entries by their index, from 0.
create or replace function realtime.match_change(change_id bigint, roles text[], subs text[], claims text[],
                                                 relations oid[], identities int[], filter_columns text[],
                                                 filter_ops text[], filter_operands text[],
                                                 careful boolean default false) returns jsonb
    language plpgsql set search_path = pg_catalog
as $$
declare
    c realtime.changes;
    base regclass;
    key_columns text[];
    full_identity boolean;
    row_security boolean;
    whole_old_record boolean;
    image jsonb;
    key_record jsonb;
    -- Per entry: its identity (from 1), its role, whether its filter admits the change.
    audience_identities int[];
    audience_roles text[];
    admitted boolean[];
    rel_schema text;
    rel_name text;
    role_name text;
    members int[];
    checked int[];
    checked_claims text[];
    checked_subs text[];
    checker text;
    shared boolean;
    asked int;
    answers boolean[];
    old_answers boolean[];
    -- Per identity, from 1.
    visible boolean[];
    old_visible boolean[];
    columns jsonb;
    hidden text[];
    plain_members int[];
    full_members int[];
    i int;
    slot int;
    groups jsonb[] := '{}';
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
    if cardinality(key_columns) = 0 or coalesce(cardinality(relations), 0) = 0 then
        return jsonb_build_object('type', c.type, 'groups', '[]'::jsonb);
    end if;
    whole_old_record := full_identity and not row_security;
    image := case when c.type = 'DELETE' then c.old_record else c.record end;
    key_record := (select coalesce(jsonb_object_agg(key_name, coalesce(c.old_record, c.record) -> key_name), '{}')
                   from unnest(key_columns) as key_name);
    -- Filled in a loop: PL/pgSQL keeps array variables expanded, so reading one element is cheap
    -- there, unlike in a statement.
    audience_identities := array_fill(0, array[cardinality(identities)]);
    audience_roles := array_fill(null::text, array[cardinality(identities)]);
    for i in 1 .. cardinality(identities) loop
        audience_identities[i] := identities[i] + 1;
        audience_roles[i] := roles[identities[i] + 1];
    end loop;

    -- Filters depend on the image alone: compared once for every entry that has one.
    admitted := array_fill(true, array[cardinality(relations)]);
    foreach i in array realtime.rejecting_filters(
            base, image, case when c.type = 'DELETE' and not whole_old_record then key_columns end,
            relations, filter_columns, filter_ops, filter_operands) loop
        admitted[i] := false;
    end loop;
    if c.type = 'DELETE' and not whole_old_record then
        for i in 1 .. cardinality(relations) loop
            if filter_columns[i] is not null and not filter_columns[i] = any (key_columns) then
                admitted[i] := false;
            end if;
        end loop;
    end if;

    select n.nspname, k.relname into rel_schema, rel_name
    from pg_class k join pg_namespace n on n.oid = k.relnamespace
    where k.oid = base;

    for role_name in
        select distinct f.role from unnest(relations, audience_roles) as f(relation, role) where f.relation = base
    loop
        continue when role_name is null or role_name not in ('anon', 'authenticated', 'service_role')
                      or not has_table_privilege(role_name, base, 'SELECT');
        members := array(
            select f.pos
            from unnest(relations, audience_roles, audience_identities, admitted)
                 with ordinality as f(relation, role, identity, ok, pos)
            where f.relation = base and f.role = role_name and f.ok
            order by f.identity, f.pos);
        continue when cardinality(members) = 0;
        checked := array(select distinct audience_identities[m] from unnest(members) as m);
        -- When no claim can change a table's answer, the first identity's stands for all.
        shared := realtime.read_condition_is_shared(base, role_name);
        asked := case when shared then 1 else cardinality(checked) end;
        checked_claims := array_fill(null::text, array[asked]);
        checked_subs := array_fill(null::text, array[asked]);
        for slot in 1 .. asked loop
            checked_claims[slot] := claims[checked[slot]];
            checked_subs[slot] := subs[checked[slot]];
        end loop;

        answers := null;
        old_answers := null;
        begin
            checker := realtime.checker(base, role_name);
            execute format('select %s($1, $2, $3, $4)', checker)
                into answers using checked_claims, checked_subs, image, careful;
            if c.type = 'UPDATE' and full_identity then
                execute format('select %s($1, $2, $3, $4)', checker)
                    into old_answers using checked_claims, checked_subs, c.old_record, careful;
            end if;
            if shared then
                answers := array_fill(answers[1], array[cardinality(checked)]);
                old_answers := array_fill(old_answers[1], array[cardinality(checked)]);
            end if;
        exception when others then
            if not careful then
                raise;
            end if;
            continue;
        end;

        visible := array_fill(null::boolean, array[cardinality(roles)]);
        old_visible := array_fill(null::boolean, array[cardinality(roles)]);
        for slot in 1 .. cardinality(checked) loop
            visible[checked[slot]] := answers[slot];
            old_visible[checked[slot]] := old_answers[slot];
        end loop;

        select coalesce(jsonb_agg(jsonb_build_object('name', a.attname, 'type', t.typname) order by a.attnum)
                            filter (where has_column_privilege(role_name, base, a.attnum, 'SELECT')), '[]'),
               coalesce(array_agg(a.attname::text)
                            filter (where not has_column_privilege(role_name, base, a.attnum, 'SELECT')), '{}')
        into columns, hidden
        from pg_attribute a join pg_type t on t.oid = a.atttypid
        where a.attrelid = base and a.attnum > 0 and not a.attisdropped;

        plain_members := '{}';
        full_members := '{}';
        foreach i in array members loop
            if visible[audience_identities[i]] then
                if old_visible[audience_identities[i]] then
                    full_members := array_append(full_members, i - 1);
                else
                    plain_members := array_append(plain_members, i - 1);
                end if;
            end if;
        end loop;
        if cardinality(plain_members) > 0 then
            groups := array_append(groups, jsonb_build_object(
                'schema', rel_schema, 'table', rel_name, 'columns', columns,
                'record', case when c.type <> 'DELETE' then c.record - hidden end,
                'old_record', case when c.type = 'INSERT' then null
                                   when c.type = 'DELETE' and whole_old_record then c.old_record - hidden
                                   else key_record end,
                'audiences', to_jsonb(plain_members)));
        end if;
        if cardinality(full_members) > 0 then
            groups := array_append(groups, jsonb_build_object(
                'schema', rel_schema, 'table', rel_name, 'columns', columns,
                'record', c.record - hidden, 'old_record', c.old_record - hidden,
                'audiences', to_jsonb(full_members)));
        end if;
    end loop;

    return jsonb_build_object(
        'type', c.type,
        'commit_timestamp', to_char(c.committed_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
        'errors', null,
        'groups', to_jsonb(groups));
end
$$;
revoke all on function realtime.match_change(bigint, text[], text[], text[], oid[], int[], text[], text[], text[], boolean)
    from public;
