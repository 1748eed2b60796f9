-- A requester withdraws a merge request together with its two note versions, in one step: either
-- all three rows go or none does, so no version is left behind without its request and no request
-- without a version. Anyone else's call changes nothing.
create or replace function public.delete_merge_request_and_forks(merge_request_id uuid) returns boolean
    language plpgsql security definer
    set search_path = ''
as $$
declare
    request public.merge_requests;
begin
    select * into request from public.merge_requests r
     where r.id = merge_request_id and r.creator_id = (select auth.uid())
       for update;
    if not found then
        return false;
    end if;
    if exists (select 1 from public.note_forks f
               where f.id in (request.forked_note_id, request.previous_version_note_id)
                 and f.creator_id <> request.creator_id) then
        raise exception 'the merge request holds a version of another user' using errcode = '42501';
    end if;
    delete from public.merge_requests where id = request.id;
    delete from public.note_forks where id in (request.forked_note_id, request.previous_version_note_id);
    return true;
end
$$;
revoke execute on function public.delete_merge_request_and_forks(uuid) from public, anon;
grant execute on function public.delete_merge_request_and_forks(uuid) to authenticated, service_role;
