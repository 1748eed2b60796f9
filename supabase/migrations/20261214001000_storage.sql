-- Storage buckets and who may read, write and remove their objects.

insert into storage.buckets (id, name, public) values
    ('avatars', 'avatars', true),
    ('note-images', 'note-images', true),
    ('board_images', 'board_images', true),
    ('pdf-documents', 'pdf-documents', true),
    ('space_files', 'space_files', false)
on conflict (id) do nothing;

drop policy if exists "buckets are listed" on storage.buckets;
create policy "buckets are listed" on storage.buckets for select to anon, authenticated using (true);

-- Objects of the public buckets are readable by anybody; their URLs are embedded in notes, posts
-- and profiles.
drop policy if exists "public bucket objects are readable" on storage.objects;
create policy "public bucket objects are readable" on storage.objects for select to anon, authenticated
    using (bucket_id in ('avatars', 'note-images', 'board_images', 'pdf-documents'));

-- A user's avatar is the object named after them; uploading again overwrites it.
drop policy if exists "users upload their avatar" on storage.objects;
create policy "users upload their avatar" on storage.objects for insert to authenticated
    with check (bucket_id = 'avatars' and name = 'avatar_' || (select auth.uid())::text);
drop policy if exists "users replace their avatar" on storage.objects;
create policy "users replace their avatar" on storage.objects for update to authenticated
    using (bucket_id = 'avatars' and name = 'avatar_' || (select auth.uid())::text)
    with check (bucket_id = 'avatars' and name = 'avatar_' || (select auth.uid())::text);

-- Images in notes and posts: anybody signed in uploads; only the uploader removes a note image.
drop policy if exists "users upload note images" on storage.objects;
create policy "users upload note images" on storage.objects for insert to authenticated
    with check (bucket_id = 'note-images' and owner = (select auth.uid()));
drop policy if exists "uploaders remove note images" on storage.objects;
create policy "uploaders remove note images" on storage.objects for delete to authenticated
    using (bucket_id = 'note-images' and owner = (select auth.uid()));
drop policy if exists "users upload board images" on storage.objects;
create policy "users upload board images" on storage.objects for insert to authenticated
    with check (bucket_id = 'board_images' and owner = (select auth.uid()));

-- PDFs live under a folder named after their owner.
drop policy if exists "users upload pdfs to their folder" on storage.objects;
create policy "users upload pdfs to their folder" on storage.objects for insert to authenticated
    with check (bucket_id = 'pdf-documents' and (storage.foldername(name))[1] = (select auth.uid())::text);
drop policy if exists "users remove pdfs from their folder" on storage.objects;
create policy "users remove pdfs from their folder" on storage.objects for delete to authenticated
    using (bucket_id = 'pdf-documents' and (storage.foldername(name))[1] = (select auth.uid())::text);

-- Space files live under the space's storage_id: readers of the space read them, its owner
-- writes and removes them.
drop policy if exists "readers of a space read its files" on storage.objects;
create policy "readers of a space read its files" on storage.objects for select to authenticated
    using (bucket_id = 'space_files'
           and private.can_read_space(private.space_of_storage_id(split_part(name, '/', 1))));
drop policy if exists "space owners upload files" on storage.objects;
create policy "space owners upload files" on storage.objects for insert to authenticated
    with check (bucket_id = 'space_files'
                and private.is_space_owner(private.space_of_storage_id(split_part(name, '/', 1))));
drop policy if exists "space owners replace files" on storage.objects;
create policy "space owners replace files" on storage.objects for update to authenticated
    using (bucket_id = 'space_files'
           and private.is_space_owner(private.space_of_storage_id(split_part(name, '/', 1))))
    with check (bucket_id = 'space_files'
                and private.is_space_owner(private.space_of_storage_id(split_part(name, '/', 1))));
drop policy if exists "space owners remove files" on storage.objects;
create policy "space owners remove files" on storage.objects for delete to authenticated
    using (bucket_id = 'space_files'
           and private.is_space_owner(private.space_of_storage_id(split_part(name, '/', 1))));
