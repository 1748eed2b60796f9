-- Every object that goes with an account: what it uploaded, its avatar, its PDF folder and the file
-- folders of its spaces. The account deletion function asks, with the service key, and removes them
-- through the Storage API before the account; nobody else may ask.
create or replace function public.account_storage_objects(account uuid)
    returns table (bucket_id text, name text)
    language sql stable
    set search_path = ''
as $$
    select o.bucket_id, o.name
      from storage.objects o
     where o.owner_id = account::text
        or (o.bucket_id = 'avatars' and o.name = 'avatar_' || account::text)
        or (o.bucket_id = 'pdf-documents' and split_part(o.name, '/', 1) = account::text)
        or (o.bucket_id = 'space_files' and starts_with(o.name, 'user_' || account::text || '_'))
     order by o.bucket_id, o.name
$$;
revoke all on function public.account_storage_objects(uuid) from public, anon, authenticated;
grant execute on function public.account_storage_objects(uuid) to service_role;
