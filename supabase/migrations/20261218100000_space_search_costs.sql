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
-- A small space cost as much as a large one: its few cells in the centres nearest the query made the
-- search widen to most centres, and it compared the same 300 chunks exactly. Up to a few thousand
-- chunks a search now reads all their cells (a btree by space carries the sketches), and it compares
-- exactly a share of the cells it ranked rather than a fixed count: of all a small space's cells a
-- twentieth, of the cells near the query a third and more, at most 300 as before.

alter table private.space_document_cells
    drop constraint if exists space_document_cells_document_id_fkey;
alter table private.space_document_cells
    drop constraint if exists space_document_cells_space_id_fkey;
alter table private.space_document_cells
    add constraint space_document_cells_space_id_fkey
    foreign key (space_id) references public.spaces (id) on delete cascade;
create index if not exists space_document_cells_space_id_idx
    on private.space_document_cells (space_id) include (document_id, sketch);

-- Chunks deleted by a statement of their own. Those deleted with their space (the space's foreign
-- key deleting them, inside its trigger) leave their cells to the space's own cascade, which
-- removes them all at once. (A statement trigger over the deleted rows would copy each chunk whole,
-- embedding included, into its transition table: slower than the row by row deletes it replaced.)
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
    -- Up to this many chunks reading all their cells costs less than ranking the centres and reading
    -- the cells of those nearest the query.
    whole_limit constant integer := 5000;
    wanted integer := greatest(match_count, 0);
    -- Cells read before they are ranked: the centres nearest the query are widened until the
    -- caller's spaces have this many cells in them.
    pool_size integer := greatest(wanted * 10, 300);
    -- The share of the cells read, best sketches first, that is compared exactly. On clustered
    -- embeddings (topics whose chunks score about 1/3 with each other) the best 300 of the cells
    -- near the query find the exhaustive six whenever the caller's spaces hold the query's topic;
    -- where they hold only its neighbours, a third of the cells found one match fewer in 300 than
    -- the best 300 did, 0.35 as many. Of all the cells of a small space the best 40 in 2,000 found
    -- every match, so a twentieth leaves a margin.
    near_share constant double precision := 0.35;
    whole_share constant double precision := 0.05;
    compared integer;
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
          where d.space_id = any (readable) limit greatest(whole_limit, wanted) + 1) c;

    if candidates > exact_limit and candidates <= whole_limit and wanted between 1 and approximate_limit then
        select coalesce(array_agg(x.document_id order by bit_count(x.sketch # query_sketch)), '{}')
        into ranked
        from private.space_document_cells x
        where x.space_id = any (readable);
        compared := greatest(wanted * 10, least(pool_size, ceil(candidates * whole_share)::integer));
    elsif candidates > whole_limit and wanted between 1 and approximate_limit then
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
        compared := greatest(wanted * 10, least(pool_size, ceil(pooled * near_share)::integer));
    end if;

    if ranked is not null then
        select array_agg(a.id) into nearest
        from (select d.id from public.space_documents d
              where d.id = any (ranked[1:compared])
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
