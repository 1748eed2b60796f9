-- The objects of `avatars` and `note-images` are listed only to their owners. A read policy for
-- everybody let anyone, signed in or not, list both buckets: the name of every picture in every
-- note, private notes' included. Readers fetch the pictures by their public addresses, which need
-- no read policy. Owners keep theirs: replacing an avatar (an upload with upsert) reads the object
-- it replaces.
drop policy if exists "public bucket objects are readable" on storage.objects;

drop policy if exists "owners read their avatars and note images" on storage.objects;
create policy "owners read their avatars and note images" on storage.objects for select to authenticated
    using ((bucket_id = 'note-images' and owner_id = (select auth.uid())::text)
           or (bucket_id = 'avatars' and name = 'avatar_' || (select auth.uid())::text));
