-- Whether the sender of a reply notice may see whom it reached is decided once, when the notice is
-- written, and kept on the notice itself. It used to be read from the replied-to comment at every
-- read; once that comment was gone (deleted by its author, or with its post) nothing hid the
-- receiver any more, and the sender learnt who had written the anonymous comment.

alter table public.mentions add column if not exists receiver_hidden boolean not null default false;

-- Notices written before: hidden when the replied-to comment is anonymous and someone else's, and
-- when it is gone from both kinds of comment (what it was can no longer be told).
update public.mentions m
   set receiver_hidden = true
 where not m.receiver_hidden
   and (exists (select 1 from public.comments c
                where c.id::text = m.comment_id and c.is_anonymous and c.creator_id <> m.from_user_id)
        or (not exists (select 1 from public.comments c where c.id::text = m.comment_id)
            and not exists (select 1 from public.note_comments c where c.id::text = m.comment_id)));

-- As before, and a notice answering another user's anonymous board comment hides its receiver from
-- its sender for good. Whatever a client sends for the flag, the database sets it.
create or replace function private.mentions_address_board_reply() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
declare
    replied public.comments;
begin
    if (select auth.role()) is distinct from 'authenticated' then
        return new;
    end if;
    new.receiver_hidden := false;
    select c.* into replied from public.comments c
     where c.id::text = new.comment_id and c.board_id::text = new.board_id;
    if found then
        if new.is_anonymous then
            raise exception 'an anonymous reply sends no notice' using errcode = '42501';
        end if;
        new.to_user_id := replied.creator_id;
        new.receiver_hidden := replied.is_anonymous and replied.creator_id <> new.from_user_id;
    end if;
    return new;
end
$$;

drop policy if exists "senders and receivers read mentions" on public.mentions;
create policy "senders and receivers read mentions" on public.mentions for select to authenticated
    using (to_user_id = (select auth.uid())
           or (from_user_id = (select auth.uid()) and not receiver_hidden));

drop function if exists private.is_hidden_board_comment(text);
