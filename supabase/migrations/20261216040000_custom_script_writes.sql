-- A stored script and its cells are written in one step, either wholly or not at all: a refused or
-- failed cell leaves the script as it was, never a script whose old cells are gone. The functions
-- run with the caller's rights, so the tables' row rules decide who may write; only owners can.

-- Sharing is one of three levels; a row without one reads as "fork_edit". Rows written before this
-- rule are left alone.
alter table public.custom_scripts drop constraint if exists custom_scripts_share_level_known;
alter table public.custom_scripts add constraint custom_scripts_share_level_known
    check (share_level in ('private', 'view_only', 'fork_edit')) not valid;

-- The script row with its cells in cell order, as the list query delivers it.
create or replace function public.create_custom_script(owner_id uuid, script_name text,
                                                        script_description text, script_is_public boolean,
                                                        script_share_level text, cell_codes text[],
                                                        stamped_at timestamptz) returns jsonb
    language plpgsql security invoker
    set search_path = ''
as $$
declare
    saved public.custom_scripts;
begin
    insert into public.custom_scripts (user_id, name, description, is_public, share_level, created_at,
                                       updated_at)
    values (owner_id, script_name, script_description, script_is_public, script_share_level, stamped_at,
            stamped_at)
    returning * into saved;
    insert into public.custom_script_cells (script_id, cell_order, code_content, cell_type, created_at,
                                            updated_at)
    select saved.id, cell.position - 1, cell.code, 'python', stamped_at, stamped_at
      from unnest(coalesce(cell_codes, '{}')) with ordinality as cell (code, position);
    return to_jsonb(saved) || jsonb_build_object('custom_script_cells', coalesce(
        (select jsonb_agg(to_jsonb(c) order by c.cell_order)
           from public.custom_script_cells c where c.script_id = saved.id), '[]'::jsonb));
end
$$;
revoke execute on function public.create_custom_script(uuid, text, text, boolean, text, text[], timestamptz)
    from public, anon;
grant execute on function public.create_custom_script(uuid, text, text, boolean, text, text[], timestamptz)
    to authenticated, service_role;

-- Replaces the script's columns and all of its cells. A script the caller does not own (or that
-- does not exist, or is not `owner_id`'s) is refused with "You can only update your own scripts".
create or replace function public.update_custom_script(script_id_param uuid, owner_id uuid, script_name text,
                                                        script_description text, script_is_public boolean,
                                                        script_share_level text, cell_codes text[],
                                                        stamped_at timestamptz) returns jsonb
    language plpgsql security invoker
    set search_path = ''
as $$
declare
    saved public.custom_scripts;
begin
    update public.custom_scripts s
       set name = script_name, description = script_description, is_public = script_is_public,
           share_level = script_share_level, updated_at = stamped_at
     where s.id = script_id_param and s.user_id = owner_id
    returning * into saved;
    if not found then
        raise exception 'You can only update your own scripts' using errcode = '42501';
    end if;
    delete from public.custom_script_cells c where c.script_id = saved.id;
    insert into public.custom_script_cells (script_id, cell_order, code_content, cell_type, created_at,
                                            updated_at)
    select saved.id, cell.position - 1, cell.code, 'python', stamped_at, stamped_at
      from unnest(coalesce(cell_codes, '{}')) with ordinality as cell (code, position);
    return to_jsonb(saved) || jsonb_build_object('custom_script_cells', coalesce(
        (select jsonb_agg(to_jsonb(c) order by c.cell_order)
           from public.custom_script_cells c where c.script_id = saved.id), '[]'::jsonb));
end
$$;
revoke execute on function public.update_custom_script(uuid, uuid, text, text, boolean, text, text[], timestamptz)
    from public, anon;
grant execute on function public.update_custom_script(uuid, uuid, text, text, boolean, text, text[], timestamptz)
    to authenticated, service_role;
