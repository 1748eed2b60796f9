-- The objects of `board_images` are listed only to their uploader. A listing names each object and,
-- through the storage tables, its owner: an image of an anonymous post would tie the post to its
-- author. Readers fetch the images by their public addresses, which need no listing.
drop policy if exists "public bucket objects are readable" on storage.objects;
create policy "public bucket objects are readable" on storage.objects for select to anon, authenticated
    using (bucket_id in ('avatars', 'note-images'));

drop policy if exists "uploaders read board images" on storage.objects;
create policy "uploaders read board images" on storage.objects for select to authenticated
    using (bucket_id = 'board_images' and owner = (select auth.uid()));
