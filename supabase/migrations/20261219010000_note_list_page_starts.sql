-- Where each page of a user's note list begins, for reading a long list in (created_at, id) ranges
-- side by side. A page read at an offset makes the database walk every row before it, and for each
-- of them work out its embedded like count only to skip it: a list's pages then cost the square of
-- its length. A range begins where the index puts it.
--
-- The rows are the user's notes the caller can read after the row (`after_created_at`, `after_id`),
-- in (created_at, id) order; the function gives the key of the first row of every page of
-- `page_rows` rows after the first such page. Each start is found from the one before by walking
-- `page_rows` entries of the index: the whole list is walked once, with nothing sorted or numbered.
create or replace function public.note_list_page_starts(owner_id uuid, after_created_at timestamptz,
                                                        after_id uuid, page_rows integer)
    returns table (created_at timestamptz, id uuid)
    language sql stable
    set search_path = ''
as $$
    with recursive starts (created_at, id) as (
        (select n.created_at, n.id
           from public.notes n
          where n.creator_id = owner_id and (n.created_at, n.id) > (after_created_at, after_id)
          order by n.created_at, n.id
         offset greatest(page_rows, 1) limit 1)
        union all
        select later.created_at, later.id
          from starts s
         cross join lateral (select n.created_at, n.id
                               from public.notes n
                              where n.creator_id = owner_id and (n.created_at, n.id) > (s.created_at, s.id)
                              order by n.created_at, n.id
                             offset greatest(page_rows, 1) - 1 limit 1) later
    )
    select s.created_at, s.id from starts s order by s.created_at, s.id
$$;
revoke execute on function public.note_list_page_starts(uuid, timestamptz, uuid, integer) from public, anon;
grant execute on function public.note_list_page_starts(uuid, timestamptz, uuid, integer)
    to authenticated, service_role;
