-- A space's rows are deleted before its storage folder is emptied, so that a refused deletion leaves
-- every file its rows point at. Once the rows are gone the folder belongs to no space; its creator
-- (named in the folder id "user_<uid>_<millis>") may then still list and remove what is left in it.
create or replace function private.is_own_space_folder_without_space(folder text) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select folder like 'user\_' || (select auth.uid())::text || '\_%'
       and not exists (select 1 from public.spaces s where s.storage_id = folder)
$$;

drop policy if exists "creators list folders of deleted spaces" on storage.objects;
create policy "creators list folders of deleted spaces" on storage.objects for select to authenticated
    using (bucket_id = 'space_files'
           and private.is_own_space_folder_without_space(split_part(name, '/', 1)));
drop policy if exists "creators empty folders of deleted spaces" on storage.objects;
create policy "creators empty folders of deleted spaces" on storage.objects for delete to authenticated
    using (bucket_id = 'space_files'
           and private.is_own_space_folder_without_space(split_part(name, '/', 1)));
