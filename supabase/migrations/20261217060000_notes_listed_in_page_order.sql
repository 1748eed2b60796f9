-- A user's notes are read page by page in (created_at, id) order: with the id in the index, each
-- page walks the index up to its end instead of sorting every note of the user, and no row's
-- embedded like count is worked out only to be skipped by the sort.
create index if not exists notes_creator_created_id_idx on public.notes (creator_id, created_at, id);
drop index if exists public.notes_creator_id_idx;
