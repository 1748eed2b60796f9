-- Uploaded PDFs are read only by their owner, through the storage API with the owner's token: a
-- public address built from the user id and the file name would let anybody read them.
update storage.buckets set public = false where id = 'pdf-documents';

drop policy if exists "public bucket objects are readable" on storage.objects;
create policy "public bucket objects are readable" on storage.objects for select to anon, authenticated
    using (bucket_id in ('avatars', 'note-images', 'board_images'));

drop policy if exists "users read pdfs in their folder" on storage.objects;
create policy "users read pdfs in their folder" on storage.objects for select to authenticated
    using (bucket_id = 'pdf-documents' and (storage.foldername(name))[1] = (select auth.uid())::text);
