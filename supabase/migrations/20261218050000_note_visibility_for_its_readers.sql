-- A note's visibility row is read by those who have the note open while it is shared: they follow
-- it by the note's id and must hear when it stops being shared, after which they can no longer read
-- the note itself. So a row is readable while its note is (own or shared), and for a short while
-- after the note was made private, long enough for the change to reach the readers who had it open;
-- a reader who comes back later finds the note itself gone. Readable to everybody before, it listed
-- every note ever shared and whether it still was.
drop policy if exists "note visibility is readable" on public.note_visibility;
drop policy if exists "readers of a note read its visibility" on public.note_visibility;
create policy "readers of a note read its visibility" on public.note_visibility for select to authenticated
    using (private.can_read_note(id) or (not is_shared and changed_at > now() - interval '1 minute'));
