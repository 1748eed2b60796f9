-- Similarity search over space chunks picks its road by how many chunks the caller's spaces hold.
--
-- A few thousand chunks (one user's space among many) are searched exactly: the space_id btree
-- finds them and every one is compared, which is fast and can never miss a row. Larger sets go
-- through the ivfflat index. An approximate index filters by space only after it has picked its
-- nearest lists, so on its own it may find few or none of a small space's rows; the search
-- therefore checks that the index filled the requested count and, when it did not, searches
-- exactly instead. The result is never shorter than the exact search's.
--
-- The index learns its lists from the rows present when it is built; after a large first load,
-- `reindex index public.space_documents_embedding_idx` gives it lists that fit the data.

create index if not exists space_documents_embedding_idx on public.space_documents
    using ivfflat (embedding extensions.vector_cosine_ops) with (lists = 100);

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
        -- sqrt(lists) lists per search, the usual balance of recall and speed.
        perform set_config('ivfflat.probes', '10', true);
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
