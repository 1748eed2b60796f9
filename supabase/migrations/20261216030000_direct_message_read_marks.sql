-- Direct messages: the room's times are kept by the database, and a participant changes only their
-- own read mark. A send is one insert; the room follows in the same transaction, so no second request
-- can fail after the message is stored, and no participant rewrites the other's mark.

-- A participant's read mark in a room's map, or null.
create or replace function private.read_mark(marks jsonb, who text) returns timestamptz
    language sql stable
    set search_path = ''
as $$
    select (marks ->> who)::timestamptz
$$;

-- A message moves the room's last-message time to it, and the sender has read the room up to there.
create or replace function private.messages_touch_room() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
declare
    sent timestamptz := coalesce(new.created_at, now());
begin
    update public.chat_rooms r
       set last_message_time = greatest(r.last_message_time, sent),
           last_read_at = coalesce(r.last_read_at, '{}'::jsonb)
               || jsonb_build_object(new.sender_id::text,
                                     greatest(private.read_mark(r.last_read_at, new.sender_id::text),
                                              r.last_message_time, sent))
     where r.id = new.chat_room_id;
    return null;
end
$$;
drop trigger if exists messages_touch_room on public.messages;
create trigger messages_touch_room after insert on public.messages
    for each row execute function private.messages_touch_room();

-- Deleting the newest message brings the room's last-message time back to the newest one left, so
-- the room does not stay unread for a message nobody can see.
create or replace function private.messages_untouch_room() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    update public.chat_rooms r
       set last_message_time = coalesce((select max(m.created_at) from public.messages m
                                         where m.chat_room_id = old.chat_room_id), r.last_message_time)
     where r.id = old.chat_room_id and r.last_message_time <= old.created_at;
    return null;
end
$$;
drop trigger if exists messages_untouch_room on public.messages;
create trigger messages_untouch_room after delete on public.messages
    for each row execute function private.messages_untouch_room();

-- The caller has read the room up to that message of it (by default up to its last message), as the
-- backend stamped it. A mark never goes back; a message that is gone moves nothing.
create or replace function public.mark_room_read(room_id uuid, message_id bigint default null) returns void
    language plpgsql security definer
    set search_path = ''
as $$
declare
    me uuid := (select auth.uid());
    read_up_to timestamptz;
begin
    if me is null then
        raise exception 'only a signed-in participant marks a room read' using errcode = '42501';
    end if;
    if message_id is not null then
        select m.created_at into read_up_to from public.messages m
         where m.id = message_id and m.chat_room_id = room_id;
    end if;
    update public.chat_rooms r
       set last_read_at = coalesce(r.last_read_at, '{}'::jsonb)
           || jsonb_build_object(me::text,
                                 greatest(private.read_mark(r.last_read_at, me::text),
                                          case when message_id is null then coalesce(r.last_message_time, now())
                                               else read_up_to end))
     where r.id = room_id and me = any (r.participant_ids);
    if not found then
        raise exception 'no such room among the caller''s conversations' using errcode = '42501';
    end if;
end
$$;
revoke execute on function public.mark_room_read(uuid, bigint) from public, anon;
grant execute on function public.mark_room_read(uuid, bigint) to authenticated, service_role;

-- Direct writes of a room by a participant may touch only their own read mark.
create or replace function private.chat_rooms_own_read_mark() returns trigger
    language plpgsql
    set search_path = ''
as $$
declare
    me text := (select auth.uid())::text;
begin
    if current_user not in ('authenticated', 'anon') then
        return new;
    end if;
    if new.last_message_time is distinct from old.last_message_time
       or coalesce(new.last_read_at, '{}'::jsonb) - coalesce(me, '')
          is distinct from coalesce(old.last_read_at, '{}'::jsonb) - coalesce(me, '') then
        raise exception 'a participant changes only their own read mark' using errcode = '42501';
    end if;
    return new;
end
$$;
drop trigger if exists chat_rooms_own_read_mark on public.chat_rooms;
create trigger chat_rooms_own_read_mark before update on public.chat_rooms
    for each row execute function private.chat_rooms_own_read_mark();

revoke update (last_message_time, last_read_at) on public.chat_rooms from anon, authenticated;
grant update (last_read_at) on public.chat_rooms to authenticated;
