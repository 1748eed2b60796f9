-- The files of a space and the memberships stream to clients, so that lists of spaces and of their
-- files follow what others change. A member hears of a members-only space deleted or left through
-- their own membership row: once the space is gone its row no longer passes the member's read policy.
--
-- Granted explicitly: select for the streams and the lists, and what owners write from the client
-- (file rows of the creation and edit dialogs; members added, changed and removed).

grant select, insert, update, delete on public.space_files to authenticated;
grant select, insert, update, delete on public.space_members to authenticated;

do $$
declare
    streamed text[] := array['space_files', 'space_members'];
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
