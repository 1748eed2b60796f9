-- The keyword search's first two requests in one round trip. The first asked for the readable notes
-- (own or shared) whose title or first text matched one of the keyword's word patterns; when fewer
-- than three came back, the second asked for those matching one of its loose patterns (anywhere, or
-- its words in order) and the client appended the ones it did not have yet. This function answers
-- both at once, in that order, each part in stored order (the order an unsorted read of the notes
-- returns): the same rows the two requests gave, read in one snapshot.
--
-- The patterns are like patterns as the client builds them (the keyword's own wildcards escaped).
-- `a ilike p` is `lower(a) like lower(p)` in a UTF-8 database, but lowers both sides at every test;
-- here each text is lowered once per note and each pattern once per search.
create or replace function public.notes_matching_search(user_id_param uuid, word_patterns text[],
                                                        loose_patterns text[])
    returns setof jsonb
    language sql stable
    set search_path = ''
    -- Compiling the scan costs a search many times what running it does.
    set jit = off
as $$
    with patterns as (
        select w.word, l.loose, w.word || l.loose as either
          from (select array(select lower(p) from unnest(word_patterns) p) as word) w,
               (select array(select lower(p) from unnest(loose_patterns) p) as loose) l
    ),
    -- One scan lowers each note's two texts once and tests them against every pattern; only the
    -- notes it finds are told apart by which request would have found them.
    matched as (
        select n as note, n.ctid as at,
               -- A document without a first text leaves one side unknown: no match on that side.
               coalesce(lower(n.title) like any (p.word) or lower(n.content -> 0 ->> 'insert') like any (p.word),
                        false) as by_word
          from public.notes n, patterns p
         where (n.is_shared or n.creator_id = user_id_param)
           and (lower(n.title) like any (p.either) or lower(n.content -> 0 ->> 'insert') like any (p.either))
    )
    select to_jsonb(m.note) || jsonb_build_object('note_likes', jsonb_build_array(jsonb_build_object(
               'count', (select count(*) from public.note_likes l where l.note_id = (m.note).id))))
      from matched m
     where m.by_word or (select count(*) from matched w where w.by_word) < 3
     order by not m.by_word, m.at
$$;
revoke execute on function public.notes_matching_search(uuid, text[], text[]) from public, anon;
grant execute on function public.notes_matching_search(uuid, text[], text[]) to authenticated, service_role;
