-- A template's share level is one the app knows, as a script's is; rows written before keep theirs
-- (not valid) until someone changes them.
alter table public.automation_templates drop constraint if exists automation_templates_share_level_known;
alter table public.automation_templates add constraint automation_templates_share_level_known
    check (share_level in ('private', 'view_only', 'fork_edit')) not valid;
