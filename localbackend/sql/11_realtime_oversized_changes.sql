-- Changes too large for the hosted realtime service (over 1 MiB, as it measures them) reach
-- subscribers as it sends them: with only the values of 64 bytes or less (as JSON text) and
-- `errors: ["Error 413: Payload Too Large"]`. A client must read such a row again rather than put
-- the cut one in place of the row it holds.

create or replace function realtime.max_record_bytes() returns integer
    language sql immutable set search_path = pg_catalog
as $$
    select 1024 * 1024
$$;
revoke all on function realtime.max_record_bytes() from public;

-- A row image of an oversized change as the hosted service cuts it; any other image as it is.
create or replace function realtime.cut_record(image jsonb, too_large boolean) returns jsonb
    language sql immutable set search_path = pg_catalog
as $$
    select case when not too_large or image is null then image
                else (select coalesce(jsonb_object_agg(e.key, e.value), '{}'::jsonb)
                        from jsonb_each(image) as e
                       where octet_length(e.value::text) <= 64) end
$$;
revoke all on function realtime.cut_record(jsonb, boolean) from public;

-- As in 04_realtime.sql, and an oversized change is cut.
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
    too_large boolean;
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
    -- What the hosted service measures is the change as logical decoding writes it: the new row and
    -- the old row's replica identity.
    too_large := coalesce(octet_length(c.record::text), 0)
                 + case when c.type = 'INSERT' then 0
                        when full_identity then octet_length(c.old_record::text)
                        else 0 end
                 > realtime.max_record_bytes();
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
                'record', realtime.cut_record(case when c.type <> 'DELETE' then c.record - hidden end, too_large),
                'old_record', realtime.cut_record(
                                  case when c.type = 'INSERT' then null
                                       when c.type = 'DELETE' and whole_old_record then c.old_record - hidden
                                       else key_record end, too_large),
                'audiences', to_jsonb(plain_members)));
        end if;
        if cardinality(full_members) > 0 then
            groups := array_append(groups, jsonb_build_object(
                'schema', rel_schema, 'table', rel_name, 'columns', columns,
                'record', realtime.cut_record(c.record - hidden, too_large),
                'old_record', realtime.cut_record(c.old_record - hidden, too_large),
                'audiences', to_jsonb(full_members)));
        end if;
    end loop;

    return jsonb_build_object(
        'type', c.type,
        'commit_timestamp', to_char(c.committed_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
        'errors', case when too_large then '["Error 413: Payload Too Large"]'::jsonb end,
        'groups', to_jsonb(groups));
end
$$;
revoke all on function realtime.match_change(bigint, text[], text[], text[], oid[], int[], text[], text[], text[], boolean)
    from public;
