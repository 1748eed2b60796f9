-- An object's uploader is `owner_id`; the uuid column `owner` is deprecated.
drop policy if exists "users upload note images" on storage.objects;
create policy "users upload note images" on storage.objects for insert to authenticated
    with check (bucket_id = 'note-images' and owner_id = (select auth.uid())::text);
drop policy if exists "uploaders remove note images" on storage.objects;
create policy "uploaders remove note images" on storage.objects for delete to authenticated
    using (bucket_id = 'note-images' and owner_id = (select auth.uid())::text);
drop policy if exists "users upload board images" on storage.objects;
create policy "users upload board images" on storage.objects for insert to authenticated
    with check (bucket_id = 'board_images' and owner_id = (select auth.uid())::text);
drop policy if exists "uploaders read board images" on storage.objects;
create policy "uploaders read board images" on storage.objects for select to authenticated
    using (bucket_id = 'board_images' and owner_id = (select auth.uid())::text);
