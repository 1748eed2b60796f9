-- A like is taken back when the caller has one and given otherwise, in one step: two quick toggles
-- of one user, from two windows say, are served one after the other and never both add a like. The
-- counters follow the like rows through the template's triggers. Runs with the caller's rights, so the
-- like table's row rules decide what may be written.
create or replace function public.toggle_automation_template_like(template_id_param uuid) returns boolean
    language plpgsql security invoker
    set search_path = ''
as $$
declare
    caller uuid := (select auth.uid());
begin
    if caller is null then
        raise exception 'User not authenticated' using errcode = '42501';
    end if;
    perform pg_advisory_xact_lock(hashtext('automation_template_like'),
                                  hashtext(template_id_param::text || caller::text));
    delete from public.automation_template_likes l
     where l.template_id = template_id_param and l.user_id = caller;
    if found then
        return false;
    end if;
    insert into public.automation_template_likes (template_id, user_id) values (template_id_param, caller);
    return true;
end
$$;
revoke execute on function public.toggle_automation_template_like(uuid) from public, anon;
grant execute on function public.toggle_automation_template_like(uuid) to authenticated, service_role;
