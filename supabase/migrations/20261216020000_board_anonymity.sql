-- Board posts and comments are read through views that never show the author of an anonymous row to
-- anyone but the author: `creator_id` is null there for everyone else, and `is_mine` tells the
-- author's own client which rows it may edit or delete. The tables themselves are readable only by
-- each row's author, so no list, filter, count, embedding or realtime event of theirs names the
-- author of someone else's anonymous row.

drop policy if exists "posts are readable" on public.boards;
drop policy if exists "authors read their posts" on public.boards;
create policy "authors read their posts" on public.boards for select to authenticated
    using (creator_id = (select auth.uid()));

drop policy if exists "comments are readable" on public.comments;
drop policy if exists "authors read their comments" on public.comments;
create policy "authors read their comments" on public.comments for select to authenticated
    using (creator_id = (select auth.uid()));

-- How many comments a post has, kept here like its likes, so a list of posts needs no count per post.
alter table public.boards add column if not exists comment_count bigint not null default 0;
create or replace function private.comments_count_on_board() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
declare
    post uuid := case when tg_op = 'DELETE' then old.board_id else new.board_id end;
begin
    update public.boards b set comment_count = (select count(*) from public.comments c where c.board_id = post)
     where b.id = post;
    return null;
end
$$;
drop trigger if exists comments_count_on_board on public.comments;
create trigger comments_count_on_board after insert or delete on public.comments
    for each row execute function private.comments_count_on_board();

-- Owned by the migrating role, so the views read every row; what they show is decided here.
create or replace view public.board_posts as
select b.id,
       b.title,
       b.board_name,
       b.content,
       case when b.is_anonymous and b.creator_id is distinct from (select auth.uid()) then null
            else b.creator_id end as creator_id,
       b.is_anonymous,
       b.anonymous_name,
       b.like_count,
       b.comment_count,
       b.created_at,
       b.updated_at,
       coalesce(b.creator_id = (select auth.uid()), false) as is_mine
from public.boards b;

create or replace view public.board_comments as
select c.id,
       c.board_id,
       case when c.is_anonymous and c.creator_id is distinct from (select auth.uid()) then null
            else c.creator_id end as creator_id,
       c.is_anonymous,
       c.parent_id,
       c.content,
       c.created_at,
       c.anonymous_name,
       coalesce(c.creator_id = (select auth.uid()), false) as is_mine
from public.comments c;

revoke all on public.board_posts, public.board_comments from anon, authenticated;
grant select on public.board_posts, public.board_comments to authenticated;
grant all on public.board_posts, public.board_comments to service_role;

-- The counts are the database's; comments are never edited.
revoke insert, update on public.boards from anon, authenticated;
grant insert (id, title, board_name, content, creator_id, is_anonymous, anonymous_name, like_count, created_at,
              updated_at)
    on public.boards to authenticated;
grant update (title, board_name, content, creator_id, is_anonymous, anonymous_name, like_count, created_at,
              updated_at)
    on public.boards to authenticated;
revoke update on public.comments from anon, authenticated;

-- The ids of deleted comments, so that none comes back: a reply to it would join a thread that is gone.
create table if not exists private.deleted_comments (id uuid primary key);
revoke all on private.deleted_comments from public, anon, authenticated;

-- A comment takes no id of a deleted one, and a reply answers a comment of the same post that still
-- exists.
create or replace function private.comments_check_parent() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    if exists (select 1 from private.deleted_comments d where d.id = new.id) then
        raise exception 'the id of a deleted comment is not used again' using errcode = '23505';
    end if;
    if new.parent_id is not null
       and not exists (select 1 from public.comments c where c.id = new.parent_id and c.board_id = new.board_id) then
        raise exception 'a reply must answer a comment of the same post' using errcode = '23503';
    end if;
    return new;
end
$$;
drop trigger if exists comments_check_parent on public.comments;
create trigger comments_check_parent before insert on public.comments
    for each row execute function private.comments_check_parent();

-- Deleting a comment deletes its whole thread, at every depth, and keeps its id from coming back.
create or replace function private.comments_delete_replies() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    insert into private.deleted_comments (id) values (old.id) on conflict do nothing;
    delete from public.comments c where c.parent_id = old.id;
    return null;
end
$$;

-- A deleted post takes the images its author uploaded for it (its likes and comments go by cascade).
create or replace function private.boards_delete_images() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    delete from storage.objects o
     where o.bucket_id = 'board_images'
       and o.owner = old.creator_id
       and o.name in (
           select substring(op -> 'insert' ->> 'image' from '/board_images/([^?#]+)$')
             from jsonb_array_elements(case when jsonb_typeof(old.content) = 'array' then old.content
                                            else '[]'::jsonb end) as op
            where jsonb_typeof(op -> 'insert') = 'object');
    return null;
end
$$;
drop trigger if exists boards_delete_images on public.boards;
create trigger boards_delete_images after delete on public.boards
    for each row execute function private.boards_delete_images();

-- One like per user and post, toggled in one statement; the answer is whether the post is now liked.
create or replace function public.toggle_board_like(target uuid) returns boolean
    language plpgsql
    set search_path = ''
as $$
begin
    delete from public.like_boards l where l.board_id = target and l.user_id = (select auth.uid());
    if found then
        return false;
    end if;
    insert into public.like_boards (user_id, board_id) values ((select auth.uid()), target)
        on conflict (user_id, board_id) do nothing;
    return true;
end
$$;

create or replace function public.toggle_comment_like(target uuid) returns boolean
    language plpgsql
    set search_path = ''
as $$
declare
    post uuid;
begin
    delete from public.like_comments l where l.comment_id = target and l.user_id = (select auth.uid());
    if found then
        return false;
    end if;
    post := private.board_comment_post(target);
    if post is null then
        raise exception 'no such comment' using errcode = '23503';
    end if;
    insert into public.like_comments (comment_id, user_id, board_id) values (target, (select auth.uid()), post)
        on conflict (comment_id, user_id) do nothing;
    return true;
end
$$;

create or replace function private.board_comment_post(target uuid) returns uuid
    language sql stable security definer
    set search_path = ''
as $$
    select c.board_id from public.comments c where c.id = target
$$;
grant execute on function private.board_comment_post(uuid) to authenticated;

revoke all on function public.toggle_board_like(uuid), public.toggle_comment_like(uuid) from public, anon;
grant execute on function public.toggle_board_like(uuid), public.toggle_comment_like(uuid) to authenticated;

-- Whether a board comment was written anonymously by someone other than the caller.
create or replace function private.is_hidden_board_comment(comment text) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.comments c
                   where c.id::text = comment and c.is_anonymous and c.creator_id <> (select auth.uid()))
$$;
grant execute on function private.is_hidden_board_comment(text) to authenticated;

-- The receiver of a reply notice on the board is the replied-to comment's author, which the sender may
-- not know; the sender then cannot read it back. Anonymous replies send no notice, since the notice
-- names its sender.
create or replace function private.mentions_address_board_reply() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
declare
    author uuid;
begin
    if (select auth.role()) is distinct from 'authenticated' then
        return new;
    end if;
    select c.creator_id into author from public.comments c
     where c.id::text = new.comment_id and c.board_id::text = new.board_id;
    if found then
        if new.is_anonymous then
            raise exception 'an anonymous reply sends no notice' using errcode = '42501';
        end if;
        new.to_user_id := author;
    end if;
    return new;
end
$$;
drop trigger if exists mentions_address_board_reply on public.mentions;
-- Named to run before mentions_word_content, which checks the receiver.
create trigger mentions_address_board_reply before insert on public.mentions
    for each row execute function private.mentions_address_board_reply();

drop policy if exists "senders and receivers read mentions" on public.mentions;
create policy "senders and receivers read mentions" on public.mentions for select to authenticated
    using (to_user_id = (select auth.uid())
           or (from_user_id = (select auth.uid()) and not private.is_hidden_board_comment(comment_id)));

do $$
begin
    if not exists (select 1 from pg_publication_tables
                   where pubname = 'supabase_realtime' and schemaname = 'public' and tablename = 'boards') then
        alter publication supabase_realtime add table public.boards;
    end if;
end
$$;
