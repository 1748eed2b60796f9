-- Whether a note that was shared once is shared now. Readers who have the note open hear no change
-- of its own row once it is private (they can no longer read it); they hear this one. It names only
-- the note, which they could read while it was shared.
create table if not exists public.note_visibility (
    id uuid primary key references public.notes (id) on delete cascade,
    is_shared boolean not null,
    changed_at timestamptz not null default now()
);

alter table public.note_visibility enable row level security;
drop policy if exists "note visibility is readable" on public.note_visibility;
create policy "note visibility is readable" on public.note_visibility for select to authenticated
    using (true);
-- Only the trigger below writes it.
revoke insert, update, delete, truncate on public.note_visibility from anon, authenticated;

create or replace function private.notes_record_visibility() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    if new.is_shared is distinct from old.is_shared then
        insert into public.note_visibility as v (id, is_shared, changed_at)
        values (new.id, new.is_shared, now())
        on conflict (id) do update set is_shared = excluded.is_shared, changed_at = excluded.changed_at;
    end if;
    return null;
end
$$;
drop trigger if exists notes_record_visibility on public.notes;
create trigger notes_record_visibility after update of is_shared on public.notes
    for each row execute function private.notes_record_visibility();

do $$
begin
    if not exists (select 1 from pg_publication_tables
                   where pubname = 'supabase_realtime' and schemaname = 'public'
                     and tablename = 'note_visibility') then
        alter publication supabase_realtime add table public.note_visibility;
    end if;
end
$$;
