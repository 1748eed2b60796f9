-- Calendar: appointments, projects with their to-dos, and the view of projects shared with the
-- caller.

create table if not exists public.appointments (
    id uuid primary key default gen_random_uuid(),
    creator_id uuid not null references private.user_profiles (id) on delete cascade,
    partner_id text[] not null default '{}',
    title text not null,
    location text,
    detail_content text,
    color text not null default '#2196f3',
    created_at timestamptz not null default now(),
    start_time timestamptz not null,
    end_time timestamptz not null,
    google_event_id text
);
create index if not exists appointments_creator_id_idx on public.appointments (creator_id);
create index if not exists appointments_partner_id_idx on public.appointments using gin (partner_id);
create index if not exists appointments_google_event_id_idx on public.appointments (google_event_id);

create table if not exists public.projects (
    id uuid primary key default gen_random_uuid(),
    title text not null,
    creator_id uuid not null references private.user_profiles (id) on delete cascade,
    collaborators text[] not null default '{}',
    is_completed boolean not null default false,
    created_at timestamptz not null default now()
);
create index if not exists projects_creator_id_idx on public.projects (creator_id);
create index if not exists projects_collaborators_idx on public.projects using gin (collaborators);

-- Deleting a project deletes its to-dos; deleting an appointment only unlinks it.
create table if not exists public.project_todos (
    id uuid primary key default gen_random_uuid(),
    project_id uuid not null references public.projects (id) on delete cascade,
    content text not null,
    is_completed boolean not null default false,
    assignee_id uuid references private.user_profiles (id) on delete set null,
    appointment_id uuid references public.appointments (id) on delete set null,
    created_at timestamptz not null default now()
);
create index if not exists project_todos_project_id_idx on public.project_todos (project_id);
create index if not exists project_todos_appointment_id_idx on public.project_todos (appointment_id);

create or replace function private.can_read_project(project uuid) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.projects p
                   where p.id = project
                     and (p.creator_id = (select auth.uid())
                          or (select auth.uid())::text = any (p.collaborators)))
$$;

-- Whether the caller follows anybody in a list of user ids.
create or replace function private.follows_any(user_ids text[]) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.user_follows f
                   where f.follower_id = (select auth.uid()) and f.following_id::text = any (user_ids))
$$;

-- Whether an appointment is linked from a to-do of a project the caller takes part in.
create or replace function private.appointment_in_visible_project(appointment uuid) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.project_todos t
                   join public.projects p on p.id = t.project_id
                   where t.appointment_id = appointment
                     and (p.creator_id = (select auth.uid())
                          or (select auth.uid())::text = any (p.collaborators)))
$$;

-- The appointment stream has no filter: this policy decides the whole calendar a user sees:
-- their own rows, rows naming them or a user they follow, and rows linked from shared projects.
alter table public.appointments enable row level security;
drop policy if exists "visible appointments" on public.appointments;
create policy "visible appointments" on public.appointments for select to authenticated
    using (creator_id = (select auth.uid())
           or (select auth.uid())::text = any (partner_id)
           or private.follows_any(partner_id)
           or private.appointment_in_visible_project(id));
drop policy if exists "users create their appointments" on public.appointments;
create policy "users create their appointments" on public.appointments for insert to authenticated
    with check (creator_id = (select auth.uid()));
drop policy if exists "creators update their appointments" on public.appointments;
create policy "creators update their appointments" on public.appointments for update to authenticated
    using (creator_id = (select auth.uid())) with check (creator_id = (select auth.uid()));
drop policy if exists "creators delete their appointments" on public.appointments;
create policy "creators delete their appointments" on public.appointments for delete to authenticated
    using (creator_id = (select auth.uid()));

-- Collaborators may rename and complete a project (the only columns clients update); only its
-- creator deletes it.
alter table public.projects enable row level security;
drop policy if exists "members read projects" on public.projects;
create policy "members read projects" on public.projects for select to authenticated
    using (creator_id = (select auth.uid()) or (select auth.uid())::text = any (collaborators));
drop policy if exists "users create their projects" on public.projects;
create policy "users create their projects" on public.projects for insert to authenticated
    with check (creator_id = (select auth.uid()));
drop policy if exists "members update projects" on public.projects;
create policy "members update projects" on public.projects for update to authenticated
    using (creator_id = (select auth.uid()) or (select auth.uid())::text = any (collaborators))
    with check (creator_id = (select auth.uid()) or (select auth.uid())::text = any (collaborators));
drop policy if exists "creators delete projects" on public.projects;
create policy "creators delete projects" on public.projects for delete to authenticated
    using (creator_id = (select auth.uid()));

revoke update on public.projects from anon, authenticated;
grant update (title, is_completed) on public.projects to authenticated;

alter table public.project_todos enable row level security;
drop policy if exists "members use to-dos" on public.project_todos;
create policy "members use to-dos" on public.project_todos for all to authenticated
    using (private.can_read_project(project_id)) with check (private.can_read_project(project_id));

-- Projects the caller collaborates on, read with the caller's rights.
create or replace view public.projects_with_user with (security_invoker = true) as
select p.id, p.title, p.creator_id, p.collaborators, p.is_completed, p.created_at
from public.projects p
where (select auth.uid())::text = any (p.collaborators);
revoke insert, update, delete, truncate on public.projects_with_user from anon, authenticated;
