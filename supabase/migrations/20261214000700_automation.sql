-- Automation: shareable custom scripts with their cells, and scenario templates; each with likes
-- and usage records whose counts the database keeps.

create table if not exists public.custom_scripts (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null references private.user_profiles (id) on delete cascade,
    name text not null,
    description text,
    is_public boolean not null default false,
    share_level text default 'fork_edit',
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    likes_count bigint not null default 0,
    usage_count bigint not null default 0
);
create index if not exists custom_scripts_user_id_idx on public.custom_scripts (user_id);
create index if not exists custom_scripts_public_idx on public.custom_scripts (created_at) where is_public;

create table if not exists public.custom_script_cells (
    id uuid primary key default gen_random_uuid(),
    script_id uuid not null references public.custom_scripts (id) on delete cascade,
    cell_order integer not null,
    code_content text not null default '',
    cell_type text not null default 'python',
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index if not exists custom_script_cells_script_id_idx on public.custom_script_cells (script_id, cell_order);

create table if not exists public.custom_script_likes (
    id uuid primary key default gen_random_uuid(),
    script_id uuid not null references public.custom_scripts (id) on delete cascade,
    user_id uuid not null references private.user_profiles (id) on delete cascade,
    unique (script_id, user_id)
);
create index if not exists custom_script_likes_user_id_idx on public.custom_script_likes (user_id);

create table if not exists public.custom_script_usage (
    id uuid primary key default gen_random_uuid(),
    script_id uuid not null references public.custom_scripts (id) on delete cascade,
    user_id uuid not null references private.user_profiles (id) on delete cascade,
    action_type text not null,
    created_at timestamptz not null default now()
);
create index if not exists custom_script_usage_script_id_idx on public.custom_script_usage (script_id);

create table if not exists public.automation_templates (
    id uuid primary key default gen_random_uuid(),
    name text not null,
    description text,
    template_version text not null default '1.0',
    created_by uuid not null references private.user_profiles (id) on delete cascade,
    is_public boolean not null default false,
    share_level text not null default 'private',
    template_data jsonb not null,
    likes_count bigint not null default 0,
    usage_count bigint not null default 0,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index if not exists automation_templates_created_by_idx on public.automation_templates (created_by, created_at);
create index if not exists automation_templates_public_idx on public.automation_templates (created_at) where is_public;

create table if not exists public.automation_template_likes (
    id uuid primary key default gen_random_uuid(),
    template_id uuid not null references public.automation_templates (id) on delete cascade,
    user_id uuid not null references private.user_profiles (id) on delete cascade,
    unique (template_id, user_id)
);
create index if not exists automation_template_likes_user_id_idx on public.automation_template_likes (user_id);

create table if not exists public.automation_template_usage (
    id uuid primary key default gen_random_uuid(),
    template_id uuid not null references public.automation_templates (id) on delete cascade,
    user_id uuid not null references private.user_profiles (id) on delete cascade,
    action_type text not null,
    created_at timestamptz not null default now()
);
create index if not exists automation_template_usage_template_id_idx on public.automation_template_usage (template_id);

create or replace function private.can_read_script(script uuid) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.custom_scripts s
                   where s.id = script and (s.user_id = (select auth.uid()) or s.is_public))
$$;

create or replace function private.owns_script(script uuid) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.custom_scripts s where s.id = script and s.user_id = (select auth.uid()))
$$;

create or replace function private.can_read_template(template uuid) returns boolean
    language sql stable security definer
    set search_path = ''
as $$
    select exists (select 1 from public.automation_templates t
                   where t.id = template and (t.created_by = (select auth.uid()) or t.is_public))
$$;

-- Counters equal their like and usage rows; values that clients send are replaced.
create or replace function private.custom_scripts_count() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    new.likes_count := (select count(*) from public.custom_script_likes l where l.script_id = new.id);
    new.usage_count := (select count(*) from public.custom_script_usage u where u.script_id = new.id);
    return new;
end
$$;
drop trigger if exists custom_scripts_count on public.custom_scripts;
create trigger custom_scripts_count before insert or update on public.custom_scripts
    for each row execute function private.custom_scripts_count();

create or replace function private.custom_script_rows_touch_script() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    update public.custom_scripts set likes_count = likes_count
     where id = case when tg_op = 'DELETE' then old.script_id else new.script_id end;
    return null;
end
$$;
drop trigger if exists custom_script_likes_touch_script on public.custom_script_likes;
create trigger custom_script_likes_touch_script after insert or delete on public.custom_script_likes
    for each row execute function private.custom_script_rows_touch_script();
drop trigger if exists custom_script_usage_touch_script on public.custom_script_usage;
create trigger custom_script_usage_touch_script after insert or delete on public.custom_script_usage
    for each row execute function private.custom_script_rows_touch_script();

create or replace function private.automation_templates_count() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    new.likes_count := (select count(*) from public.automation_template_likes l where l.template_id = new.id);
    new.usage_count := (select count(*) from public.automation_template_usage u where u.template_id = new.id);
    return new;
end
$$;
drop trigger if exists automation_templates_count on public.automation_templates;
create trigger automation_templates_count before insert or update on public.automation_templates
    for each row execute function private.automation_templates_count();

-- A like, an unlike or a use also marks the template as updated.
create or replace function private.automation_template_rows_touch_template() returns trigger
    language plpgsql security definer
    set search_path = ''
as $$
begin
    update public.automation_templates set updated_at = now()
     where id = case when tg_op = 'DELETE' then old.template_id else new.template_id end;
    return null;
end
$$;
drop trigger if exists automation_template_likes_touch_template on public.automation_template_likes;
create trigger automation_template_likes_touch_template after insert or delete on public.automation_template_likes
    for each row execute function private.automation_template_rows_touch_template();
drop trigger if exists automation_template_usage_touch_template on public.automation_template_usage;
create trigger automation_template_usage_touch_template after insert or delete on public.automation_template_usage
    for each row execute function private.automation_template_rows_touch_template();

alter table public.custom_scripts enable row level security;
drop policy if exists "own and public scripts are readable" on public.custom_scripts;
create policy "own and public scripts are readable" on public.custom_scripts for select to authenticated
    using (user_id = (select auth.uid()) or is_public);
drop policy if exists "owners write their scripts" on public.custom_scripts;
create policy "owners write their scripts" on public.custom_scripts for insert to authenticated
    with check (user_id = (select auth.uid()));
drop policy if exists "owners update their scripts" on public.custom_scripts;
create policy "owners update their scripts" on public.custom_scripts for update to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists "owners delete their scripts" on public.custom_scripts;
create policy "owners delete their scripts" on public.custom_scripts for delete to authenticated
    using (user_id = (select auth.uid()));

-- Cells of a readable script are readable, also for view-only sharing: running it needs them.
alter table public.custom_script_cells enable row level security;
drop policy if exists "cells of readable scripts" on public.custom_script_cells;
create policy "cells of readable scripts" on public.custom_script_cells for select to authenticated
    using (private.can_read_script(script_id));
drop policy if exists "owners write cells" on public.custom_script_cells;
create policy "owners write cells" on public.custom_script_cells for insert to authenticated
    with check (private.owns_script(script_id));
drop policy if exists "owners update cells" on public.custom_script_cells;
create policy "owners update cells" on public.custom_script_cells for update to authenticated
    using (private.owns_script(script_id)) with check (private.owns_script(script_id));
drop policy if exists "owners delete cells" on public.custom_script_cells;
create policy "owners delete cells" on public.custom_script_cells for delete to authenticated
    using (private.owns_script(script_id));

alter table public.custom_script_likes enable row level security;
drop policy if exists "own script likes" on public.custom_script_likes;
create policy "own script likes" on public.custom_script_likes for select to authenticated
    using (user_id = (select auth.uid()));
drop policy if exists "users like readable scripts" on public.custom_script_likes;
create policy "users like readable scripts" on public.custom_script_likes for insert to authenticated
    with check (user_id = (select auth.uid()) and private.can_read_script(script_id));
drop policy if exists "users take back script likes" on public.custom_script_likes;
create policy "users take back script likes" on public.custom_script_likes for delete to authenticated
    using (user_id = (select auth.uid()));

alter table public.custom_script_usage enable row level security;
drop policy if exists "users record their script use" on public.custom_script_usage;
create policy "users record their script use" on public.custom_script_usage for insert to authenticated
    with check (user_id = (select auth.uid()) and private.can_read_script(script_id));

-- Public templates can be browsed signed out as well.
alter table public.automation_templates enable row level security;
drop policy if exists "public templates are readable" on public.automation_templates;
create policy "public templates are readable" on public.automation_templates for select to anon, authenticated
    using (is_public);
drop policy if exists "owners read their templates" on public.automation_templates;
create policy "owners read their templates" on public.automation_templates for select to authenticated
    using (created_by = (select auth.uid()));
drop policy if exists "owners write their templates" on public.automation_templates;
create policy "owners write their templates" on public.automation_templates for insert to authenticated
    with check (created_by = (select auth.uid()));
drop policy if exists "owners update their templates" on public.automation_templates;
create policy "owners update their templates" on public.automation_templates for update to authenticated
    using (created_by = (select auth.uid())) with check (created_by = (select auth.uid()));
drop policy if exists "owners delete their templates" on public.automation_templates;
create policy "owners delete their templates" on public.automation_templates for delete to authenticated
    using (created_by = (select auth.uid()));

alter table public.automation_template_likes enable row level security;
drop policy if exists "own template likes" on public.automation_template_likes;
create policy "own template likes" on public.automation_template_likes for select to authenticated
    using (user_id = (select auth.uid()));
drop policy if exists "users like readable templates" on public.automation_template_likes;
create policy "users like readable templates" on public.automation_template_likes for insert to authenticated
    with check (user_id = (select auth.uid()) and private.can_read_template(template_id));
drop policy if exists "users take back template likes" on public.automation_template_likes;
create policy "users take back template likes" on public.automation_template_likes for delete to authenticated
    using (user_id = (select auth.uid()));

alter table public.automation_template_usage enable row level security;
drop policy if exists "users record their template use" on public.automation_template_usage;
create policy "users record their template use" on public.automation_template_usage for insert to authenticated
    with check (user_id = (select auth.uid()) and private.can_read_template(template_id));
