-- A reply hangs off its parent comment by a real reference: the parent is a comment of the same
-- note that exists when the reply is written, and deleting a comment deletes its whole thread,
-- whoever wrote the replies (the author is told so before confirming). So no reply is ever left
-- without its parent, and a comment written later with the id of a deleted one finds no replies
-- to take over.

-- The earlier rule deleted only direct replies, in a trigger that any delete of a row with a
-- given id set off.
drop trigger if exists note_comments_delete_replies on public.note_comments;
drop function if exists private.note_comments_delete_replies();

-- Replies without a parent comment of their own note go, and theirs on down: left behind by that
-- rule, their thread was deleted; written against another note's comment, they never had one.
with recursive reachable as (
    select c.id, c.note_id from public.note_comments c where c.parent_id is null
    union all
    select c.id, c.note_id
    from public.note_comments c
    join reachable r on c.parent_id = r.id and c.note_id = r.note_id
)
delete from public.note_comments c
where not exists (select 1 from reachable r where r.id = c.id);

alter table public.note_comments drop constraint if exists note_comments_parent_fkey;
alter table public.note_comments drop constraint if exists note_comments_note_id_id_key;
alter table public.note_comments add constraint note_comments_note_id_id_key unique (note_id, id);
alter table public.note_comments add constraint note_comments_parent_fkey
    foreign key (note_id, parent_id) references public.note_comments (note_id, id) on delete cascade;
