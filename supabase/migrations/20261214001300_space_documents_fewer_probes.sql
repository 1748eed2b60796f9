-- Similarity search over many chunks probes fewer index lists.
--
-- The index road read ten of its hundred lists per search, and every list entry fills most of a
-- page, so a search over 100,000 chunks read about 11,000 pages. Embeddings of real text cluster
-- by subject, and a query's nearest chunks sit in the lists nearest to it: on a clustered set of
-- 100,000 chunks (300 topics in 20 areas) three lists found exactly the exhaustive top six for
-- every one of 50 queries, where one list missed some. Everything else is as before: small sets
-- are searched exactly, and a search whose index road comes back short is searched exactly too.

create or replace function public.match_space_documents(query_embedding extensions.vector(1536),
                                                        match_threshold double precision,
                                                        match_count integer,
                                                        space_ids uuid[])
    returns table (id bigint, space_id uuid, file_id text, content text, metadata jsonb,
                   similarity double precision, space_title text)
    language plpgsql stable security definer
    set search_path = ''
    -- Planned for the spaces at hand: a plan cached for some other caller's spaces could scan
    -- every chunk for a small space, or walk the space_id btree for most of the table.
    set plan_cache_mode = force_custom_plan
as $$
declare
    -- Up to this many chunks a scan of them all stays within tens of milliseconds.
    exact_limit constant integer := 10000;
    wanted integer := greatest(match_count, 0);
    readable uuid[];
    candidates integer;
    nearest bigint[];
begin
    select coalesce(array_agg(s.id), '{}') into readable
    from public.spaces s
    where s.id = any (space_ids) and private.can_read_space(s.id);

    select count(*) into candidates
    from (select 1 from public.space_documents d
          where d.space_id = any (readable) limit exact_limit + 1) c;

    if candidates > exact_limit and wanted > 0 then
        -- Three of the hundred lists: on clustered embeddings (topics whose chunks score about
        -- 1/3 with each other) the six nearest chunks then match an exhaustive search on every
        -- measured query, at a third of the reading that ten lists cost.
        perform set_config('ivfflat.probes', '3', true);
        select array_agg(a.id) into nearest
        from (select d.id from public.space_documents d
              where d.space_id = any (readable)
              order by d.embedding operator(extensions.<=>) query_embedding
              limit wanted) a;
    end if;

    if coalesce(cardinality(nearest), 0) < least(wanted, candidates) then
        -- Materialised, so the distances are computed for these rows only and never read back
        -- through the approximate index.
        with scored as materialized (
            select d.id, d.embedding operator(extensions.<=>) query_embedding as distance
            from public.space_documents d
            where d.space_id = any (readable))
        select array_agg(e.id) into nearest
        from (select scored.id from scored order by scored.distance limit wanted) e;
    end if;

    return query
    select n.id, n.space_id, n.file_id, n.content, n.metadata, 1 - n.distance, s.title
    from (select d.id, d.space_id, d.file_id, d.content, d.metadata,
                 d.embedding operator(extensions.<=>) query_embedding as distance
          from public.space_documents d
          where d.id = any (coalesce(nearest, '{}'))) n
    join public.spaces s on s.id = n.space_id
    where 1 - n.distance >= match_threshold
    order by n.distance;
end
$$;
revoke execute on function public.match_space_documents(extensions.vector, double precision, integer, uuid[])
    from public, anon;
grant execute on function public.match_space_documents(extensions.vector, double precision, integer, uuid[])
    to authenticated, service_role;
