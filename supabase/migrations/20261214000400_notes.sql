-- Notes and what hangs off them: folders, likes, links between documents, forks, merge requests
-- and comments.

create table if not exists public.folders (
    id uuid primary key default gen_random_uuid(),
    creator_id uuid not null references private.user_profiles (id) on delete cascade,
    folder_name text not null default '',
    created_at timestamptz not null default now(),
    -- Deleting a folder moves its subfolders to the root rather than deleting them.
    parent_id uuid references public.folders (id) on delete set null
);
create index if not exists folders_creator_id_idx on public.folders (creator_id, created_at);
create index if not exists folders_parent_id_idx on public.folders (parent_id);

create table if not exists public.notes (
    id uuid primary key default gen_random_uuid(),
    title text not null default '',
    content jsonb not null default '[]'::jsonb,
    creator_id uuid not null references private.user_profiles (id) on delete cascade,
    folder_id uuid references public.folders (id) on delete set null,
    is_shared boolean not null default false,
    can_fork boolean not null default false,
    created_at timestamptz not null default now(),
    likes_count bigint not null default 0
);
create index if not exists notes_creator_id_idx on public.notes (creator_id, created_at);
create index if not exists notes_shared_idx on public.notes (is_shared) where is_shared;
create index if not exists notes_folder_id_idx on public.notes (folder_id);

create table if not exists public.note_likes (
    note_id uuid not null references public.notes (id) on delete cascade,
    user_id uuid not null references private.user_profiles (id) on delete cascade,
    primary key (note_id, user_id)
);
create index if not exists note_likes_user_id_idx on public.note_likes (user_id);

-- The target is a note, a canvas or a PDF id, so it has no foreign key.
create table if not exists public.note_relations (
    id uuid primary key default gen_random_uuid(),
    source_note_id uuid not null references public.notes (id) on delete cascade,
    target_note_id text not null,
    creator_id uuid not null references private.user_profiles (id) on delete cascade
);
create index if not exists note_relations_creator_id_idx on public.note_relations (creator_id);
create index if not exists note_relations_source_idx on public.note_relations (source_note_id);
create index if not exists note_relations_target_idx on public.note_relations (target_note_id);

create table if not exists public.note_forks (
    id uuid primary key default gen_random_uuid(),
    title text not null default '',
    content jsonb not null default '[]'::jsonb,
    creator_id uuid not null references private.user_profiles (id) on delete cascade,
    original_note_id uuid references public.notes (id) on delete set null,
    folder_id uuid,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index if not exists note_forks_original_note_id_idx on public.note_forks (original_note_id);
create index if not exists note_forks_creator_id_idx on public.note_forks (creator_id);

create table if not exists public.merge_requests (
    id uuid primary key default gen_random_uuid(),
    original_note_id uuid references public.notes (id) on delete set null,
    previous_version_note_id uuid not null references public.note_forks (id) on delete cascade,
    forked_note_id uuid not null references public.note_forks (id) on delete cascade,
    title text not null,
    description text not null,
    creator_id uuid not null references private.user_profiles (id) on delete cascade,
    status text not null default 'open' check (status in ('open', 'merged', 'rejected')),
    created_at timestamptz not null default now()
);
create index if not exists merge_requests_original_note_id_idx on public.merge_requests (original_note_id);
create index if not exists merge_requests_creator_id_idx on public.merge_requests (creator_id, created_at);

-- parent_id has no foreign key: a parent is deleted before its replies, and deeper replies stay.
create table if not exists public.note_comments (
    id uuid primary key default gen_random_uuid(),
    note_id uuid not null references public.notes (id) on delete cascade,
    creator_id uuid not null references private.user_profiles (id) on delete cascade,
    content text not null,
    created_at timestamptz not null default now(),
    parent_id uuid,
    is_anonymous boolean not null default false
);
create index if not exists note_comments_note_id_idx on public.note_comments (note_id, created_at);
create index if not exists note_comments_parent_id_idx on public.note_comments (parent_id);

create or replace function private.can_read_note(note uuid) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.notes n
                   where n.id = note and (n.creator_id = (select auth.uid()) or n.is_shared))
$$;

create or replace function private.owns_note(note uuid) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.notes n where n.id = note and n.creator_id = (select auth.uid()))
$$;

-- Deleting a comment deletes its direct replies, whoever wrote them (the author is told so before
-- confirming); replies to those replies stay stored. Only a client's own delete does this, not the
-- cascade from a deleted note.
create or replace function private.note_comments_delete_replies() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    if pg_trigger_depth() = 1 then
        delete from public.note_comments c where c.parent_id = old.id;
    end if;
    return null;
end
$$;
drop trigger if exists note_comments_delete_replies on public.note_comments;
create trigger note_comments_delete_replies after delete on public.note_comments
    for each row execute function private.note_comments_delete_replies();

-- likes_count always equals the note's like rows, whatever a client sends with an update.
create or replace function private.notes_count_likes() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    if tg_op = 'INSERT' then
        new.likes_count := 0;
    else
        new.likes_count := (select count(*) from public.note_likes l where l.note_id = new.id);
    end if;
    return new;
end
$$;
drop trigger if exists notes_count_likes on public.notes;
create trigger notes_count_likes before insert or update on public.notes
    for each row execute function private.notes_count_likes();

create or replace function private.note_likes_touch_note() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    update public.notes set likes_count = likes_count
     where id = case when tg_op = 'DELETE' then old.note_id else new.note_id end;
    return null;
end
$$;
drop trigger if exists note_likes_touch_note on public.note_likes;
create trigger note_likes_touch_note after insert or delete on public.note_likes
    for each row execute function private.note_likes_touch_note();

alter table public.folders enable row level security;
drop policy if exists "owners use their folders" on public.folders;
create policy "owners use their folders" on public.folders for all to authenticated
    using (creator_id = (select auth.uid())) with check (creator_id = (select auth.uid()));

alter table public.notes enable row level security;
drop policy if exists "own and shared notes are readable" on public.notes;
create policy "own and shared notes are readable" on public.notes for select to authenticated
    using (creator_id = (select auth.uid()) or is_shared);
drop policy if exists "users write their own notes" on public.notes;
create policy "users write their own notes" on public.notes for insert to authenticated
    with check (creator_id = (select auth.uid()));
drop policy if exists "owners update their notes" on public.notes;
create policy "owners update their notes" on public.notes for update to authenticated
    using (creator_id = (select auth.uid())) with check (creator_id = (select auth.uid()));
drop policy if exists "owners delete their notes" on public.notes;
create policy "owners delete their notes" on public.notes for delete to authenticated
    using (creator_id = (select auth.uid()));

-- Every like of a readable note counts, so all of them are readable.
alter table public.note_likes enable row level security;
drop policy if exists "likes of readable notes" on public.note_likes;
create policy "likes of readable notes" on public.note_likes for select to authenticated
    using (private.can_read_note(note_id));
drop policy if exists "users like readable notes" on public.note_likes;
create policy "users like readable notes" on public.note_likes for insert to authenticated
    with check (user_id = (select auth.uid()) and private.can_read_note(note_id));
drop policy if exists "users take back their likes" on public.note_likes;
create policy "users take back their likes" on public.note_likes for delete to authenticated
    using (user_id = (select auth.uid()));

-- A shared note's "quoted" count includes other users' links to it.
alter table public.note_relations enable row level security;
drop policy if exists "own links and links to readable notes" on public.note_relations;
create policy "own links and links to readable notes" on public.note_relations for select to authenticated
    using (creator_id = (select auth.uid()) or private.can_read_note(private.to_uuid(target_note_id)));
drop policy if exists "users link from readable notes" on public.note_relations;
create policy "users link from readable notes" on public.note_relations for insert to authenticated
    with check (creator_id = (select auth.uid()) and private.can_read_note(source_note_id));

-- Viewers of a note see the forks and merge requests made from it (its history).
alter table public.note_forks enable row level security;
drop policy if exists "own forks and forks of readable notes" on public.note_forks;
create policy "own forks and forks of readable notes" on public.note_forks for select to authenticated
    using (creator_id = (select auth.uid()) or private.can_read_note(original_note_id));
drop policy if exists "users fork readable notes" on public.note_forks;
create policy "users fork readable notes" on public.note_forks for insert to authenticated
    with check (creator_id = (select auth.uid())
                and (original_note_id is null or private.can_read_note(original_note_id)));
drop policy if exists "users delete their forks" on public.note_forks;
create policy "users delete their forks" on public.note_forks for delete to authenticated
    using (creator_id = (select auth.uid()));

alter table public.merge_requests enable row level security;
drop policy if exists "own requests and requests on readable notes" on public.merge_requests;
create policy "own requests and requests on readable notes" on public.merge_requests for select to authenticated
    using (creator_id = (select auth.uid()) or private.can_read_note(original_note_id));
drop policy if exists "users open requests" on public.merge_requests;
create policy "users open requests" on public.merge_requests for insert to authenticated
    with check (creator_id = (select auth.uid()) and status = 'open'
                and (original_note_id is null or private.can_read_note(original_note_id)));
-- Accepting or rejecting is the note owner's; only the status may change.
drop policy if exists "note owners decide requests" on public.merge_requests;
create policy "note owners decide requests" on public.merge_requests for update to authenticated
    using (private.owns_note(original_note_id)) with check (private.owns_note(original_note_id));
drop policy if exists "requesters withdraw requests" on public.merge_requests;
create policy "requesters withdraw requests" on public.merge_requests for delete to authenticated
    using (creator_id = (select auth.uid()));
revoke update on public.merge_requests from anon, authenticated;
grant update (status) on public.merge_requests to authenticated;

alter table public.note_comments enable row level security;
drop policy if exists "comments of readable notes" on public.note_comments;
create policy "comments of readable notes" on public.note_comments for select to authenticated
    using (private.can_read_note(note_id));
drop policy if exists "users comment on readable notes" on public.note_comments;
create policy "users comment on readable notes" on public.note_comments for insert to authenticated
    with check (creator_id = (select auth.uid()) and private.can_read_note(note_id));
drop policy if exists "authors delete their comments" on public.note_comments;
create policy "authors delete their comments" on public.note_comments for delete to authenticated
    using (creator_id = (select auth.uid()));
