-- Storage rows are deleted only by the storage service, which removes an object's bytes with its
-- row: a row deleted beside it would leave its bytes behind. A delete of storage.objects or
-- storage.buckets in SQL is refused once per statement, so even when no row matches. The storage
-- service marks its own transactions with the setting `storage.allow_delete_query`.

create or replace function storage.protect_delete() returns trigger
    language plpgsql
as $$
begin
    if coalesce(current_setting('storage.allow_delete_query', true), '') <> 'true' then
        raise exception 'Direct deletion from storage tables is not allowed. Use the Storage API instead.'
            using errcode = '42501',
                  hint = 'This prevents accidental data loss from orphaned objects.';
    end if;
    return null;
end
$$;

drop trigger if exists protect_objects_delete on storage.objects;
create trigger protect_objects_delete before delete on storage.objects
    for each statement execute function storage.protect_delete();
drop trigger if exists protect_buckets_delete on storage.buckets;
create trigger protect_buckets_delete before delete on storage.buckets
    for each statement execute function storage.protect_delete();
