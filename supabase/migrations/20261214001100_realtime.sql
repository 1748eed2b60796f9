-- Tables whose changes stream to clients. Each has a single-column primary key named id, and the
-- changes are delivered only to subscribers whose read policy admits the row.

do $$
declare
    streamed text[] := array['user_follows', 'mentions', 'chat_rooms', 'messages', 'spaces', 'notes',
                             'note_forks', 'note_relations', 'merge_requests', 'note_comments',
                             'appointments', 'projects', 'boards', 'like_boards', 'comments',
                             'like_comments'];
    name text;
begin
    foreach name in array streamed loop
        if not exists (select 1 from pg_publication_tables
                       where pubname = 'supabase_realtime' and schemaname = 'public' and tablename = name) then
            execute format('alter publication supabase_realtime add table public.%I', name);
        end if;
    end loop;
end
$$;
