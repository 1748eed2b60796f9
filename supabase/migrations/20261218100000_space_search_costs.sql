-- What the space search's cells cost elsewhere: deleting a space, large asks, small spaces.
--
-- Deleting a space removed its cells one chunk at a time (a foreign key from each cell to its chunk,
-- so a statement per deleted chunk): 50,000 chunks took twice as long to delete as before the cells
-- existed. A cell now belongs to its space, so deleting a space removes its cells in one statement;
-- chunks deleted on their own (a file removed from its space) still take their cells with them.
--
-- A search for more matches than the cells serve compares every chunk of the caller's spaces. It
-- did so through a materialised list of distances, which runs in one process; the plain top-N query
-- runs in parallel workers, and carries the rows it returns instead of reading them again by id.
--
-- A small space compared as many chunks exactly as a large one. The sketches' ranking is as good
-- in a small set of cells as in a large one, so the share of them compared exactly is what keeps the
-- recall; a search now compares that share of the cells it read, at most the same 300 as before.

alter table private.space_document_cells
    drop constraint if exists space_document_cells_document_id_fkey;
alter table private.space_document_cells
    drop constraint if exists space_document_cells_space_id_fkey;
alter table private.space_document_cells
    add constraint space_document_cells_space_id_fkey
    foreign key (space_id) references public.spaces (id) on delete cascade;
create index if not exists space_document_cells_space_id_idx on private.space_document_cells (space_id);

-- Chunks deleted by a statement of their own. Those deleted with their space (the space's foreign
-- key deleting them, inside its trigger) leave their cells to the space's own cascade, which
-- removes them all at once.
create or replace function private.space_documents_remove_cell() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    delete from private.space_document_cells x where x.document_id = old.id;
    return null;
end
$$;
drop trigger if exists space_documents_remove_cell on public.space_documents;
create trigger space_documents_remove_cell after delete on public.space_documents
    for each row when (pg_trigger_depth() = 0)
    execute function private.space_documents_remove_cell();

-- Removes a space with its chunks, cells, files and members; only its owner may. The space's
-- foreign keys remove the rest, each table in one statement.
create or replace function public.delete_space_complete(space_id_param uuid) returns void
    language plpgsql security definer
    set search_path = ''
as $$
begin
    if not exists (select 1 from public.spaces s
                   where s.id = space_id_param
                     and (s.owner_id = (select auth.uid()) or (select auth.role()) = 'service_role')) then
        raise exception 'only the owner of a space can delete it' using errcode = '42501';
    end if;
    delete from public.spaces where id = space_id_param;
end
$$;
revoke execute on function public.delete_space_complete(uuid) from public, anon;
grant execute on function public.delete_space_complete(uuid) to authenticated, service_role;

create or replace function public.match_space_documents(query_embedding extensions.vector(1536),
                                                        match_threshold double precision,
                                                        match_count integer,
                                                        space_ids uuid[])
    returns table (id bigint, space_id uuid, file_id text, content text, metadata jsonb,
                   similarity double precision, space_title text)
    language plpgsql stable security definer
    set search_path = ''
    -- Planned for the spaces at hand: a plan cached for some other caller's spaces could read every
    -- cell for a small space, or walk the space_id btree for most of the table.
    set plan_cache_mode = force_custom_plan
as $$
declare
    -- Up to this many chunks comparing them all costs less than the road through the centres.
    exact_limit constant integer := 500;
    -- More matches than the nearest centres reliably hold are found by comparing every chunk.
    approximate_limit constant integer := 100;
    wanted integer := greatest(match_count, 0);
    -- Cells read before they are ranked: the centres nearest the query are widened until the
    -- caller's spaces have this many cells in them.
    pool_size integer := greatest(wanted * 10, 300);
    -- The share of the cells read, best sketches first, that is compared exactly. On clustered
    -- embeddings (topics whose chunks score about 1/3 with each other) the best 300 of some 1,100
    -- to 1,400 cells found the exhaustive six for every measured query; within a topic sketches
    -- rank only roughly, so the share may not shrink below that.
    compared_share constant double precision := 0.3;
    query_sketch bit(1536) := private.space_document_sketch(query_embedding);
    readable uuid[];
    candidates integer;
    centres integer[];
    -- The query's own centre and its nearest neighbour, where a subject that straddles two lies;
    -- more are read only while the caller's spaces have too few cells in them.
    probes integer := 2;
    ranked bigint[];
    pooled integer;
    nearest bigint[];
begin
    select coalesce(array_agg(s.id), '{}') into readable
    from public.spaces s
    where s.id = any (space_ids) and private.can_read_space(s.id);

    select count(*) into candidates
    from (select 1 from public.space_documents d
          where d.space_id = any (readable) limit greatest(exact_limit, wanted) + 1) c;

    if candidates > exact_limit and wanted between 1 and approximate_limit then
        select array_agg(c.centre order by c.embedding operator(extensions.<=>) query_embedding)
        into centres
        from private.space_document_centres c;
        loop
            select coalesce(array_agg(r.document_id order by r.gap), '{}'), count(*)
            into ranked, pooled
            from (select x.document_id, bit_count(x.sketch # query_sketch) as gap
                  from private.space_document_cells x
                  where x.centre = any (centres[1:probes]) and x.space_id = any (readable)) r;
            -- A question far from everything in the caller's spaces: their nearest chunks lie in
            -- centres further off.
            exit when pooled >= pool_size or probes >= coalesce(cardinality(centres), 0);
            probes := probes * 4;
        end loop;
        select array_agg(a.id) into nearest
        from (select d.id from public.space_documents d
              where d.id = any (ranked[1:greatest(wanted * 10,
                                                   least(pool_size, ceil(pooled * compared_share)::integer))])
              order by d.embedding operator(extensions.<=>) query_embedding
              limit wanted) a;
    end if;

    if coalesce(cardinality(nearest), 0) >= least(wanted, candidates) then
        return query
        select n.id, n.space_id, n.file_id, n.content, n.metadata, 1 - n.distance, s.title
        from (select d.id, d.space_id, d.file_id, d.content, d.metadata,
                     d.embedding operator(extensions.<=>) query_embedding as distance
              from public.space_documents d
              where d.id = any (coalesce(nearest, '{}'))) n
        join public.spaces s on s.id = n.space_id
        where 1 - n.distance >= match_threshold
        order by n.distance;
        return;
    end if;

    -- Every chunk compared, in one pass that returns the rows it keeps (and in parallel workers
    -- when there are many).
    return query
    select n.id, n.space_id, n.file_id, n.content, n.metadata, 1 - n.distance, s.title
    from (select d.id, d.space_id, d.file_id, d.content, d.metadata,
                 d.embedding operator(extensions.<=>) query_embedding as distance
          from public.space_documents d
          where d.space_id = any (readable)
          order by distance
          limit wanted) n
    join public.spaces s on s.id = n.space_id
    where 1 - n.distance >= match_threshold
    order by n.distance;
end
$$;
revoke execute on function public.match_space_documents(extensions.vector, double precision, integer, uuid[])
    from public, anon;
grant execute on function public.match_space_documents(extensions.vector, double precision, integer, uuid[])
    to authenticated, service_role;
