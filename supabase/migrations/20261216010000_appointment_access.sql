-- Who reads and writes appointments, and which appointments a to-do may point at.
--
-- Readers: the creator, the participants (`partner_id`), and the creator's followers for rows the
-- creator did not import from Google (a private Google calendar is never published). A to-do's link
-- never widens this. Writers: the creator inserts and deletes; the creator and the participants edit,
-- but only the creator changes who takes part or the row's Google bookkeeping; `created_at` and
-- `creator_id` stay as inserted.

alter table public.appointments
    add column if not exists imported_from_google boolean not null default false;

-- Refused with a message instead of stored; existing rows are left as they are.
alter table public.appointments drop constraint if exists appointments_title_not_blank;
alter table public.appointments
    add constraint appointments_title_not_blank check (btrim(title) <> '') not valid;
alter table public.appointments drop constraint if exists appointments_end_after_start;
alter table public.appointments
    add constraint appointments_end_after_start check (end_time >= start_time) not valid;

-- Whether the caller follows that user.
create or replace function private.follows_user(target uuid) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.user_follows f
                   where f.follower_id = (select auth.uid()) and f.following_id = target)
$$;

drop policy if exists "visible appointments" on public.appointments;
drop policy if exists "readers of appointments" on public.appointments;
create policy "readers of appointments" on public.appointments for select to authenticated
    using (creator_id = (select auth.uid())
           or (select auth.uid())::text = any (partner_id)
           or (not imported_from_google and private.follows_user(creator_id)));

drop policy if exists "creators update their appointments" on public.appointments;
drop policy if exists "members edit appointments" on public.appointments;
create policy "members edit appointments" on public.appointments for update to authenticated
    using (creator_id = (select auth.uid()) or (select auth.uid())::text = any (partner_id))
    with check (creator_id = (select auth.uid()) or (select auth.uid())::text = any (partner_id));

create or replace function private.guard_appointment_update() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    new.id := old.id;
    new.creator_id := old.creator_id;
    new.created_at := old.created_at;
    if old.creator_id is distinct from (select auth.uid())
       and (new.partner_id is distinct from old.partner_id
            or new.google_event_id is distinct from old.google_event_id
            or new.imported_from_google is distinct from old.imported_from_google) then
        raise exception 'Only the creator of an appointment changes its participants'
            using errcode = '42501';
    end if;
    return new;
end
$$;
drop trigger if exists appointments_guard_update on public.appointments;
create trigger appointments_guard_update before update on public.appointments
    for each row execute function private.guard_appointment_update();

-- A to-do may point only at an appointment its writer may read; the check runs with the writer's
-- rights, so it sees exactly what the writer sees.
create or replace function private.guard_todo_appointment() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    if new.appointment_id is not null
       and (tg_op = 'INSERT' or new.appointment_id is distinct from old.appointment_id)
       and not exists (select 1 from public.appointments a where a.id = new.appointment_id) then
        raise exception 'The linked appointment does not exist or is not yours to read'
            using errcode = '42501';
    end if;
    return new;
end
$$;
drop trigger if exists project_todos_guard_appointment on public.project_todos;
create trigger project_todos_guard_appointment before insert or update on public.project_todos
    for each row execute function private.guard_todo_appointment();

drop function if exists private.appointment_in_visible_project(uuid);
drop function if exists private.follows_any(text[]);
