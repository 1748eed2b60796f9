-- What each API role may do with every table and view in public. The platform grants nothing on new
-- tables, so a table or view created by a later migration must grant its own, next to its policies.
--
-- Signed-in users get the commands their row-level security policies allow, and no more: a command
-- without a policy is done by a function or by the service. Column grants made with a table (for
-- example which columns of `boards` or `projects` a user may update) stay as they are, and so do the
-- privileges the migrations took away on purpose. Signed-out callers read only what the app shows
-- before sign-in. The service role, which bypasses row-level security, may do everything.

grant select, insert, update, delete on
    public.appointments,
    public.automation_templates,
    public.canvases,
    public.custom_script_cells,
    public.custom_scripts,
    public.folders,
    public.llm_chats,
    public.notes,
    public.pdf_documents,
    public.pdf_vectors,
    public.project_todos,
    public.space_files,
    public.space_members
    to authenticated;

grant select, insert, delete on
    public.automation_template_likes,
    public.comments,
    public.custom_script_likes,
    public.like_boards,
    public.like_comments,
    public.llm_chat_messages,
    public.merge_requests,
    public.messages,
    public.note_comments,
    public.note_forks,
    public.note_likes,
    public.projects,
    public.space_documents,
    public.user_follows
    to authenticated;

grant select, insert, update on public.spaces to authenticated;
grant select, insert on public.mentions, public.note_relations to authenticated;
grant select, delete on public.boards to authenticated;
grant select on public.chat_rooms, public.note_visibility, public.board_changes, public.projects_with_user
    to authenticated;
grant insert on public.automation_template_usage, public.custom_script_usage to authenticated;

-- The template gallery can be browsed before sign-in (its policy shows public templates only).
grant select on public.automation_templates to anon;

grant all on
    public.appointments,
    public.automation_template_likes,
    public.automation_template_usage,
    public.automation_templates,
    public.board_changes,
    public.board_comments,
    public.board_posts,
    public.boards,
    public.canvases,
    public.chat_rooms,
    public.comments,
    public.custom_script_cells,
    public.custom_script_likes,
    public.custom_script_usage,
    public.custom_scripts,
    public.folders,
    public.like_boards,
    public.like_comments,
    public.llm_chat_messages,
    public.llm_chats,
    public.mentions,
    public.merge_requests,
    public.messages,
    public.note_comments,
    public.note_forks,
    public.note_likes,
    public.note_relations,
    public.note_visibility,
    public.notes,
    public.pdf_documents,
    public.pdf_vectors,
    public.project_todos,
    public.projects,
    public.projects_with_user,
    public.space_documents,
    public.space_files,
    public.space_members,
    public.spaces,
    public.user_follows,
    public.users
    to service_role;
