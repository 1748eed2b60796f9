-- When a note's title or text last changed. A save names the version it was made over, so a copy of
-- the note older than its row (the row changed by a merge, or on another device) is not written back
-- over the newer text. Only the database sets it: publishing, likes and moves leave it as it is.
alter table public.notes add column if not exists updated_at timestamptz not null default now();

create or replace function private.notes_touch_updated_at() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    if tg_op = 'INSERT' then
        new.updated_at := now();
    elsif new.title is distinct from old.title or new.content is distinct from old.content then
        -- Always a new value, also for two changes inside one transaction.
        new.updated_at := greatest(now(), old.updated_at + interval '1 microsecond');
    else
        new.updated_at := old.updated_at;
    end if;
    return new;
end
$$;
drop trigger if exists notes_touch_updated_at on public.notes;
create trigger notes_touch_updated_at before insert or update on public.notes
    for each row execute function private.notes_touch_updated_at();
