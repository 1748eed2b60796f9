-- The two paged searches give their rows in the order of the notes' ids. They gave them in stored
-- order, and a note saved between two page reads is stored anew elsewhere: it moved from one page to
-- another, so it was missed or read twice, and so were the notes it moved past. An id never changes.
--
-- The compacted search texts hold every note's text, private ones too, and have no row security: no
-- API role reads them any more, only the search below, which runs as its owner and keeps to the notes
-- its caller may read.

revoke all on private.note_search_texts from public, anon, authenticated, service_role;

-- As before: the readable notes (own or shared) that hold the keyword with blanks ignored, hold the
-- whole question with blanks ignored, or hold at least 30 % of the question's words, each with its
-- like count as the notes list embeds it. It runs as its owner to read the search texts, so it keeps
-- to the notes the caller's read policy on notes admits (own or shared) itself, besides the notes of
-- the user it is asked about.
create or replace function public.notes_kept_by_search(user_id_param uuid, keyword_compact text,
                                                       question_compact text, question_words text[])
    returns setof jsonb
    language sql stable
    security definer
    set search_path = ''
    -- Compiling the scan costs a search many times what running it does.
    set jit = off
as $$
    select to_jsonb(n) || jsonb_build_object('note_likes', jsonb_build_array(jsonb_build_object(
               'count', (select count(*) from public.note_likes l where l.note_id = n.id))))
      from public.notes n
      join private.note_search_texts s on s.note_id = n.id
     where (n.is_shared or n.creator_id = (select auth.uid()))
       and (n.is_shared or n.creator_id = user_id_param)
       and (strpos(s.title_compact, keyword_compact) > 0
            or strpos(s.content_compact, keyword_compact) > 0
            or strpos(s.title_compact, question_compact) > 0
            or strpos(s.content_compact, question_compact) > 0
            or (cardinality(question_words) > 0
                and (select count(*) from unnest(question_words) w(word)
                      where strpos(s.pieces, w.word) > 0)::double precision
                    / cardinality(question_words)::double precision >= 0.3))
     order by n.id
$$;
revoke execute on function public.notes_kept_by_search(uuid, text, text, text[]) from public, anon;
grant execute on function public.notes_kept_by_search(uuid, text, text, text[])
    to authenticated, service_role;

-- As before, each of its two parts now in the order of the notes' ids.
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
        select n as note, n.id,
               -- A document without a first text leaves one side unknown: no match on that side.
               coalesce(lower(n.title) like any (p.word) or lower(n.content -> 0 ->> 'insert') like any (p.word),
                        false) as by_word
          from public.notes n, patterns p
         where (n.is_shared or n.creator_id = user_id_param)
           and (lower(n.title) like any (p.either) or lower(n.content -> 0 ->> 'insert') like any (p.either))
    )
    select to_jsonb(m.note) || jsonb_build_object('note_likes', jsonb_build_array(jsonb_build_object(
               'count', (select count(*) from public.note_likes l where l.note_id = m.id))))
      from matched m
     where m.by_word or (select count(*) from matched w where w.by_word) < 3
     order by not m.by_word, m.id
$$;
revoke execute on function public.notes_matching_search(uuid, text[], text[]) from public, anon;
grant execute on function public.notes_matching_search(uuid, text[], text[]) to authenticated, service_role;

-- Deleting an account deletes its usage rows, found by their user.
create index if not exists custom_script_usage_user_id_idx on public.custom_script_usage (user_id);
create index if not exists automation_template_usage_user_id_idx on public.automation_template_usage (user_id);
