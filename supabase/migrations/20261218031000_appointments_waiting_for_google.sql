-- Changes of appointments that the creator's Google calendar has not taken yet. The creator's next
-- mirror pass sends them to Google instead of copying Google's older event over them.
--
-- `google_sync_pending` marks a row whose title, place, notes or times Google has not taken, or a
-- row whose event Google failed to make: the creator's app sets it with the change and clears it once
-- Google has the change (or the event). A participant's app never writes the creator's calendar, so a
-- participant's change of those columns in a row with an event marks the row here, and a participant
-- cannot clear the mark. Rows stored before this migration, and writers that do not know the column,
-- leave it false, as before.
--
-- `appointment_google_removals` holds the events of deleted appointments that Google did not delete:
-- the next pass deletes them instead of importing them again. Only their creator reads and writes them.

alter table public.appointments
    add column if not exists google_sync_pending boolean not null default false;

create or replace function private.guard_appointment_update() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    new.id := old.id;
    new.creator_id := old.creator_id;
    new.created_at := old.created_at;
    if old.creator_id is distinct from (select auth.uid()) then
        if new.partner_id is distinct from old.partner_id
           or new.google_event_id is distinct from old.google_event_id
           or new.imported_from_google is distinct from old.imported_from_google then
            raise exception 'Only the creator of an appointment changes its participants'
                using errcode = '42501';
        end if;
        new.google_sync_pending := old.google_sync_pending
            or (old.google_event_id is not null
                and row (new.title, new.location, new.detail_content, new.start_time, new.end_time)
                is distinct from row (old.title, old.location, old.detail_content, old.start_time, old.end_time));
    end if;
    return new;
end
$$;

create table if not exists public.appointment_google_removals (
    creator_id uuid not null default auth.uid() references private.user_profiles (id) on delete cascade,
    google_event_id text not null,
    primary key (creator_id, google_event_id)
);

alter table public.appointment_google_removals enable row level security;
drop policy if exists "creators keep their Google removals" on public.appointment_google_removals;
create policy "creators keep their Google removals" on public.appointment_google_removals
    for all to authenticated
    using (creator_id = (select auth.uid())) with check (creator_id = (select auth.uid()));

grant select, insert, delete on public.appointment_google_removals to authenticated;
grant all on public.appointment_google_removals to service_role;
