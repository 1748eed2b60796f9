-- A mention is the database's word, not the sender's: a signed-in client may only tell the author
-- of a comment it can read that it replied there, and the sentence the receiver is shown is made
-- here from the sender's own profile, whatever text the client sent.

create or replace function private.mentions_word_content() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
declare
    sender text;
    closing constant text := '님이 회원님의 댓글에 답글을 달았습니다.';
begin
    -- The service itself (seeding, tests as the superuser) writes rows as they come.
    if (select auth.role()) is distinct from 'authenticated' then
        return new;
    end if;
    select p.user_name into sender from private.user_profiles p where p.id = new.from_user_id;
    if exists (select 1 from public.note_comments c
               where c.id::text = new.comment_id and c.note_id::text = new.board_id
                 and c.creator_id = new.to_user_id and private.can_read_note(c.note_id)) then
        new.content := coalesce(sender, '알 수 없음') || ' ' || closing;
        new.is_anonymous := false;
        new.anonymous_name := null;
    elsif exists (select 1 from public.comments c
                  where c.id::text = new.comment_id and c.board_id::text = new.board_id
                    and c.creator_id = new.to_user_id) then
        new.content := '''' || case when new.is_anonymous then coalesce(nullif(new.anonymous_name, ''), '익명')
                                    else coalesce(sender, '') end
                       || '''' || closing;
    else
        raise exception 'a mention must name a comment of its receiver' using errcode = '23503';
    end if;
    new.is_read := false;
    return new;
end
$$;
drop trigger if exists mentions_word_content on public.mentions;
create trigger mentions_word_content before insert on public.mentions
    for each row execute function private.mentions_word_content();
