-- The keyword search's last resort, when no title or first line matched: instead of shipping every
-- readable note to the client for it to filter, the database keeps the notes the client's filter
-- would keep and sends only those. The client works out the lowered keyword and question forms
-- once, so both sides read the same words; the texts here are compared the way the client compares
-- them (its lower case, its white space, its printed form of a document). Printing and lowering a
-- document costs far more than looking into it, so each note's searchable forms are kept beside it,
-- renewed whenever its title or content changes.

-- A JSON value as the client prints it: texts bare, maps as "{key: value, ...}" with "insert" and
-- "attributes" first and the other keys in key order, lists as "[a, b]", whole numbers without a
-- fraction, null as "null".
create or replace function private.note_search_text_form(value jsonb) returns text
    language plpgsql immutable
    set search_path = ''
as $$
declare
    number double precision;
begin
    case jsonb_typeof(value)
    when 'string' then
        return value #>> '{}';
    when 'boolean' then
        return value::text;
    when 'number' then
        number := (value #>> '{}')::double precision;
        if number = trunc(number) and abs(number) < 1e21 then
            return trunc((value #>> '{}')::numeric)::text;
        end if;
        return number::text;
    when 'array' then
        return '[' || coalesce((select string_agg(private.note_search_text_form(e.item), ', ' order by e.at)
                                  from jsonb_array_elements(value) with ordinality e(item, at)), '') || ']';
    when 'object' then
        return '{' || coalesce((select string_agg(e.key || ': ' || private.note_search_text_form(e.value), ', '
                                                  order by case e.key when 'insert' then 0
                                                                      when 'attributes' then 1
                                                                      else 2 end,
                                                           e.key collate "C")
                                  from jsonb_each(value) e), '') || '}';
    else
        return 'null';
    end case;
end
$$;

-- The text of a stored document: the printed inserts of its operations, one after the other.
create or replace function private.note_search_content_text(content jsonb) returns text
    language sql immutable
    set search_path = ''
as $$
    select case jsonb_typeof(content)
           when 'string' then content #>> '{}'
           when 'array' then
               coalesce((select string_agg(case jsonb_typeof(o.operation -> 'insert')
                                           when 'string' then o.operation ->> 'insert'
                                           else private.note_search_text_form(o.operation -> 'insert') end,
                                           '' order by o.at)
                           from jsonb_array_elements(content) with ordinality o(operation, at)
                          where jsonb_typeof(o.operation) = 'object' and o.operation ? 'insert'), '')
           else private.note_search_text_form(content)
           end
$$;

-- The text without white space: what the web's \s matches (the Unicode space separators, the line
-- terminators, tab, vertical tab, form feed and the byte order mark).
create or replace function private.note_search_compact(value text) returns text
    language sql immutable
    set search_path = ''
as $$
    select translate(value,
                     E'\t\n\u000b\f\r \u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007'
                         || E'\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000\ufeff',
                     '')
$$;

-- The distinct pieces between white space of a text, joined by blanks. A word without white space
-- is part of a text exactly when it is part of one of its pieces, so this is where a question's
-- words are looked for: every repeated word is looked through once instead of each time it recurs.
create or replace function private.note_search_pieces(value text) returns text
    language sql immutable
    set search_path = ''
as $$
    select coalesce(string_agg(distinct piece, ' '), '')
      from regexp_split_to_table(value,
                                 E'[\t\n\u000b\f\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]+')
           piece
$$;

-- Each note's text as the search compares it: lowered without white space, and the pieces of its
-- lowered title and content.
create table if not exists private.note_search_texts (
    note_id uuid primary key references public.notes (id) on delete cascade,
    title_compact text not null,
    content_compact text not null,
    pieces text not null
);
-- Read only through the search below, which joins the notes the caller may read.
revoke all on private.note_search_texts from public, anon;
grant select on private.note_search_texts to authenticated, service_role;

create or replace function private.renew_note_search_text() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
declare
    lowered_title text := lower(new.title);
    lowered_content text := lower(private.note_search_content_text(new.content));
begin
    insert into private.note_search_texts as s (note_id, title_compact, content_compact, pieces)
    values (new.id, private.note_search_compact(lowered_title), private.note_search_compact(lowered_content),
            private.note_search_pieces(lowered_title || ' ' || lowered_content))
    on conflict (note_id) do update
       set title_compact = excluded.title_compact, content_compact = excluded.content_compact,
           pieces = excluded.pieces;
    return null;
end
$$;
drop trigger if exists renew_note_search_text on public.notes;
create trigger renew_note_search_text after insert or update of title, content on public.notes
    for each row execute function private.renew_note_search_text();

insert into private.note_search_texts (note_id, title_compact, content_compact, pieces)
select n.id, private.note_search_compact(t.title), private.note_search_compact(t.content),
       private.note_search_pieces(t.title || ' ' || t.content)
  from public.notes n
 cross join lateral (select lower(n.title) as title,
                            lower(private.note_search_content_text(n.content)) as content) t
    on conflict (note_id) do nothing;

-- The readable notes (own or shared) that hold the keyword with blanks ignored, hold the whole
-- question with blanks ignored, or hold at least 30 % of the question's words; each with its like
-- count as the notes list embeds it, in the order the notes list reads them. (A note holding the
-- keyword as a word holds it with blanks ignored too, so that test needs no pass of its own.) Runs
-- with the caller's rights.
create or replace function public.notes_kept_by_search(user_id_param uuid, keyword_compact text,
                                                       question_compact text, question_words text[])
    returns setof jsonb
    language sql stable
    set search_path = ''
    -- Compiling the scan costs a search many times what running it does.
    set jit = off
as $$
    select to_jsonb(n) || jsonb_build_object('note_likes', jsonb_build_array(jsonb_build_object(
               'count', (select count(*) from public.note_likes l where l.note_id = n.id))))
      from public.notes n
      join private.note_search_texts s on s.note_id = n.id
     where (n.is_shared or n.creator_id = user_id_param)
       and (strpos(s.title_compact, keyword_compact) > 0
            or strpos(s.content_compact, keyword_compact) > 0
            or strpos(s.title_compact, question_compact) > 0
            or strpos(s.content_compact, question_compact) > 0
            or (cardinality(question_words) > 0
                and (select count(*) from unnest(question_words) w(word)
                      where strpos(s.pieces, w.word) > 0)::double precision
                    / cardinality(question_words)::double precision >= 0.3))
     -- Stored order, which is the order an unsorted read of the notes returns.
     order by n.ctid
$$;
revoke execute on function public.notes_kept_by_search(uuid, text, text, text[]) from public, anon;
grant execute on function public.notes_kept_by_search(uuid, text, text, text[])
    to authenticated, service_role;
