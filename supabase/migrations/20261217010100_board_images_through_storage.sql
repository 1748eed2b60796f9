-- Storage rows are deleted only through the Storage API, which removes an object's bytes with its
-- row; the storage schema refuses a delete in SQL, even one that matches nothing. So a deleted post
-- no longer takes its images in a trigger: its author's client removes them through the API.
drop trigger if exists boards_delete_images on public.boards;
drop function if exists private.boards_delete_images();

drop policy if exists "uploaders remove board images" on storage.objects;
create policy "uploaders remove board images" on storage.objects for delete to authenticated
    using (bucket_id = 'board_images' and owner_id = (select auth.uid())::text);
