-- Mentions of a user in a note comment or a board comment. The client makes the ids; rows are
-- never changed or removed by clients.

create table if not exists public.mentions (
    id uuid primary key,
    comment_id text not null,
    from_user_id uuid not null references private.user_profiles (id) on delete cascade,
    to_user_id uuid not null references private.user_profiles (id) on delete cascade,
    board_id text not null,
    created_at timestamptz not null default now(),
    is_read boolean not null default false,
    is_anonymous boolean not null default false,
    anonymous_name text,
    content text not null
);
create index if not exists mentions_to_user_id_idx on public.mentions (to_user_id, created_at);
create index if not exists mentions_from_user_id_idx on public.mentions (from_user_id);

alter table public.mentions enable row level security;
drop policy if exists "senders and receivers read mentions" on public.mentions;
create policy "senders and receivers read mentions" on public.mentions for select to authenticated
    using (to_user_id = (select auth.uid()) or from_user_id = (select auth.uid()));
drop policy if exists "users mention as themselves" on public.mentions;
create policy "users mention as themselves" on public.mentions for insert to authenticated
    with check (from_user_id = (select auth.uid()));
