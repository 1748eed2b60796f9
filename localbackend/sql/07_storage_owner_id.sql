-- `owner_id` names an object's uploader as text, as the claims name it; the uuid column `owner` is
-- deprecated and stays only for older rows. The storage service fills both.

alter table storage.objects add column if not exists owner_id text default (auth.uid())::text;
update storage.objects set owner_id = owner::text where owner_id is null and owner is not null;
