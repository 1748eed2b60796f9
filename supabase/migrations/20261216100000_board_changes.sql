-- Board lists are read through the views `board_posts` and `board_comments`, which realtime cannot
-- follow (it streams published tables only), while the tables behind them show each reader only their
-- own rows. So every change of a post, of its comments or of its likes (which update the post's
-- count) touches the post's row here, and a live list re-reads the views for that post. A row holds
-- the post's id and the time of its last change, nothing else: no author, no content, nothing an
-- anonymous post or comment hides.

create table if not exists public.board_changes (
    post_id uuid primary key,
    changed_at timestamptz not null default now()
);

alter table public.board_changes enable row level security;
drop policy if exists "board changes are readable" on public.board_changes;
create policy "board changes are readable" on public.board_changes for select to authenticated using (true);

revoke all on public.board_changes from anon, authenticated;
grant select on public.board_changes to authenticated;

-- Marks a post changed, unless it is gone: a post's comments and likes are deleted along with it,
-- after the post itself.
create or replace function private.board_changes_touch(post uuid) returns void
    language sql security definer
    set search_path = ''
as $$
    insert into public.board_changes (post_id, changed_at)
    select post, now()
     where exists (select 1 from public.boards b where b.id = post)
    on conflict (post_id) do update set changed_at = excluded.changed_at;
$$;
revoke all on function private.board_changes_touch(uuid) from public, anon, authenticated;

create or replace function private.board_changes_on_post() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    if tg_op = 'DELETE' then
        -- The row's delete is the news: its key is the post's id.
        delete from public.board_changes c where c.post_id = old.id;
    else
        perform private.board_changes_touch(new.id);
    end if;
    return null;
end
$$;
drop trigger if exists board_changes_on_post on public.boards;
create trigger board_changes_on_post after insert or update or delete on public.boards
    for each row execute function private.board_changes_on_post();

create or replace function private.board_changes_on_comment() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    perform private.board_changes_touch(case when tg_op = 'DELETE' then old.board_id else new.board_id end);
    return null;
end
$$;
drop trigger if exists board_changes_on_comment on public.comments;
create trigger board_changes_on_comment after insert or delete on public.comments
    for each row execute function private.board_changes_on_comment();

do $$
begin
    if not exists (select 1 from pg_publication_tables
                   where pubname = 'supabase_realtime' and schemaname = 'public' and tablename = 'board_changes') then
        alter publication supabase_realtime add table public.board_changes;
    end if;
end
$$;
