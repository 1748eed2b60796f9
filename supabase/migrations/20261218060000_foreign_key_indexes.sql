-- Deleting an account or a post removes or clears the rows that point at it. Without an index on the
-- pointing column each of these is a scan of the whole table, once per deleted row.
create index if not exists messages_sender_id_idx on public.messages (sender_id);
create index if not exists llm_chat_messages_user_id_idx on public.llm_chat_messages (user_id);
create index if not exists note_comments_creator_id_idx on public.note_comments (creator_id);
create index if not exists like_comments_board_id_idx on public.like_comments (board_id);
create index if not exists merge_requests_forked_note_id_idx on public.merge_requests (forked_note_id);
create index if not exists merge_requests_previous_version_note_id_idx
    on public.merge_requests (previous_version_note_id);
create index if not exists project_todos_assignee_id_idx on public.project_todos (assignee_id);

