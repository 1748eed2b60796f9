-- A row sits only in a folder of its own owner. Notes, canvases and PDFs name their folder, and a
-- folder its parent, together with their owner, so the reference itself says whose folder it is:
-- whatever a caller writes, a row cannot point at another user's folder. Deleting a folder still
-- moves what was in it to the root.

-- Rows the earlier rules let into another user's folder go back to their owner's root.
update public.notes n set folder_id = null
from public.folders f where f.id = n.folder_id and f.creator_id <> n.creator_id;
update public.canvases c set folder_id = null
from public.folders f where f.id = c.folder_id and f.creator_id <> c.creator_id;
update public.pdf_documents d set folder_id = null
from public.folders f where f.id = d.folder_id and f.creator_id <> d.user_id;
update public.folders s set parent_id = null
from public.folders f where f.id = s.parent_id and f.creator_id <> s.creator_id;

alter table public.notes drop constraint if exists notes_folder_id_fkey;
alter table public.canvases drop constraint if exists canvases_folder_id_fkey;
alter table public.pdf_documents drop constraint if exists pdf_documents_folder_id_fkey;
alter table public.folders drop constraint if exists folders_parent_id_fkey;
alter table public.folders drop constraint if exists folders_id_creator_id_key;

alter table public.folders add constraint folders_id_creator_id_key unique (id, creator_id);
alter table public.notes add constraint notes_folder_id_fkey
    foreign key (folder_id, creator_id) references public.folders (id, creator_id) on delete set null (folder_id);
alter table public.canvases add constraint canvases_folder_id_fkey
    foreign key (folder_id, creator_id) references public.folders (id, creator_id) on delete set null (folder_id);
alter table public.pdf_documents add constraint pdf_documents_folder_id_fkey
    foreign key (folder_id, user_id) references public.folders (id, creator_id) on delete set null (folder_id);
alter table public.folders add constraint folders_parent_id_fkey
    foreign key (parent_id, creator_id) references public.folders (id, creator_id) on delete set null (parent_id);
