-- Row-level security and trigger checks for the schema, run as superuser with psql:
--   psql -v ON_ERROR_STOP=1 -q -f tests/schema/policies.sql
-- Everything happens inside one transaction that is rolled back, so the database is left as it was.
-- Three users take part: alice owns most rows, bob is a second signed-in user, carol follows alice.
-- A failed check stops the script with an error naming the check.

\set ON_ERROR_STOP 1
\o /dev/null
begin;

create schema checks;
grant usage on schema checks to anon, authenticated, service_role;

create function checks.expect(label text, ok boolean) returns void
    language plpgsql
as $$
begin
    if ok is distinct from true then
        raise exception 'check failed: %', label;
    end if;
end
$$;

-- Runs a statement that must fail with the given SQLSTATE.
create function checks.expect_error(label text, statement text, state text) returns void
    language plpgsql
as $$
begin
    begin
        execute statement;
    exception
        when others then
            if sqlstate <> state then
                raise exception 'check failed: % (expected %, got %: %)', label, state, sqlstate, sqlerrm;
            end if;
            return;
    end;
    raise exception 'check failed: % (no error, expected %)', label, state;
end
$$;

-- Runs an update or delete and answers how many rows it touched.
create function checks.affected(statement text) returns bigint
    language plpgsql
as $$
declare
    n bigint;
begin
    execute statement;
    get diagnostics n = row_count;
    return n;
end
$$;

create function checks.sign_in(uid text, role text default 'authenticated') returns void
    language sql
as $$
    select set_config('request.jwt.claims',
                      json_build_object('sub', uid, 'role', role, 'aud', 'authenticated')::text, true)
$$;

create function checks.embedding(hot integer) returns extensions.vector
    language sql immutable
as $$
    select array_agg(case when i = hot then 1.0 else 0.01 end::real order by i)::extensions.vector(1536)
    from generate_series(1, 1536) as i
$$;

grant execute on all functions in schema checks to anon, authenticated, service_role;

\set alice '''0000a11c-0000-4000-8000-000000000001'''
\set bob '''00000b0b-0000-4000-8000-000000000002'''
\set carol '''0000ca70-0000-4000-8000-000000000003'''
\set as_alice 'reset role; select checks.sign_in(':alice'); set role authenticated;'
\set as_bob 'reset role; select checks.sign_in(':bob'); set role authenticated;'
\set as_carol 'reset role; select checks.sign_in(':carol'); set role authenticated;'
\set as_anon 'reset role; select set_config(''request.jwt.claims'', ''{"role":"anon"}'', true); set role anon;'
\set as_service 'reset role; select set_config(''request.jwt.claims'', ''{"role":"service_role"}'', true); set role service_role;'
\set as_admin 'reset role; select set_config(''request.jwt.claims'', '''', true);'

insert into auth.users (id, email) values
    (:alice, 'alice@example.com'), (:bob, 'bob@example.com'), (:carol, 'carol@example.com');

------------------------------------------------------------------------------------------------------
-- users: profiles for everybody, secrets for their owner only.
:as_alice
insert into users (id, email, user_name, real_name, phone_number, has_avatar, avatar_url, has_message_lock,
                   message_lock_number, has_openai_key, openai_api_key, has_anthropic_key, anthropic_api_key,
                   has_gemini_key, gemini_api_key, has_grok_key, grok_api_key, has_openrouter_key,
                   openrouter_api_key, is_online, has_google_calendar_enabled, google_calendar_refresh_token,
                   has_buy_me_a_coffee, buy_me_a_coffee_name)
values (:alice, 'alice@example.com', 'alice', '', '', false, 'undefined', false, null, true, 'sk-alice', true,
        'ant-alice', false, 'undefined', false, 'undefined', false, 'undefined', true, true, 'google-alice',
        false, null)
returning id;
select checks.expect_error('a user cannot create another user''s profile',
    format('insert into users (id, email, user_name) values (%L, %L, %L)', :bob, 'x@example.com', 'mallory'),
    '42501');
:as_bob
insert into users (id, email, user_name, anthropic_api_key, openai_api_key)
values (:bob, 'bob@example.com', 'bob', 'ant-bob', 'sk-bob');
:as_carol
insert into users (id, email, user_name) values (:carol, 'carol@example.com', 'carol');

:as_alice
select checks.expect('every profile is readable', (select count(*) from users) = 3);
select checks.expect('own secrets are readable',
    (select anthropic_api_key = 'ant-alice' and openai_api_key = 'sk-alice'
            and google_calendar_refresh_token = 'google-alice' from users where id = :alice));
select checks.expect('other users'' secrets read as null',
    (select user_name = 'bob' and openai_api_key is null
            and anthropic_api_key is null and google_calendar_refresh_token is null from users where id = :bob));
select checks.expect('another user''s profile is not updated',
    checks.affected(format('update users set user_name = %L where id = %L', 'hacked', :bob)) = 0);
select checks.expect('own profile is updated',
    checks.affected(format('update users set is_online = false where id = %L', :alice)) = 1);
select checks.expect('a partial update keeps the secrets',
    (select anthropic_api_key = 'ant-alice' and openai_api_key = 'sk-alice' and not is_online
     from users where id = :alice));
update users set has_anthropic_key = true, anthropic_api_key = 'ant-new' where id = :alice;
select checks.expect('own secrets are updated', (select anthropic_api_key = 'ant-new' from users where id = :alice));
select checks.expect_error('user names are unique',
    format('update users set user_name = %L where id = %L', 'bob', :alice), '23505');
select checks.expect_error('profiles are not deleted by clients',
    format('delete from users where id = %L', :alice), '42501');
select checks.expect('the secrets table itself shows only the own row',
    (select count(*) from private.user_secrets) = 1);

:as_anon
select checks.expect('signed-out callers can check a user name',
    (select count(*) from users where user_name = 'bob') = 1);
select checks.expect_error('signed-out callers cannot read e-mail addresses', 'select email from users', '42501');
select checks.expect_error('signed-out callers cannot select every column', 'select * from users', '42501');
select checks.expect_error('signed-out callers cannot create profiles',
    format('insert into users (id, email, user_name) values (%L, %L, %L)', :carol, 'x', 'y'), '42501');
select checks.expect_error('signed-out callers cannot reach notes', 'select count(*) from notes', '42501');
select checks.expect_error('signed-out callers cannot reach the secrets table',
    'select count(*) from private.user_secrets', '42501');

:as_service
select checks.expect('the service role reads every secret',
    (select count(*) from users where openai_api_key is not null) = 2);

-- An administrator without claims sets one key; the secrets it cannot see stay as they were.
:as_admin
update users set openai_api_key = 'sk-new', has_openai_key = true where id = :bob;
select checks.expect('writing one secret keeps the others',
    (select anthropic_api_key = 'ant-bob' and openai_api_key = 'sk-new' from private.user_secrets where id = :bob));
select checks.expect('profile update by id alone touched nothing else',
    (select user_name = 'bob' from private.user_profiles where id = :bob));

------------------------------------------------------------------------------------------------------
-- Follows.
:as_carol
insert into user_follows (follower_id, following_id) values (:carol, :alice);
select checks.expect_error('nobody follows in another user''s name',
    format('insert into user_follows (follower_id, following_id) values (%L, %L)', :bob, :alice), '42501');
select checks.expect_error('a follow edge exists once',
    format('insert into user_follows (follower_id, following_id) values (%L, %L)', :carol, :alice), '23505');
:as_bob
select checks.expect('follow edges of others are hidden', (select count(*) from user_follows) = 0);

-- A phone number is its owner's alone; a real name is read by its owner and those who follow them.
:as_alice
update users set real_name = 'Alice Kim', phone_number = '010-1234-5678' where id = :alice;
select checks.expect('the owner reads both',
    (select real_name = 'Alice Kim' and phone_number = '010-1234-5678' from users where id = :alice));
:as_carol
select checks.expect('a follower reads the real name but not the phone number',
    (select real_name = 'Alice Kim' and phone_number is null from users where id = :alice));
:as_bob
select checks.expect('anybody else reads neither',
    (select real_name is null and phone_number is null from users where id = :alice));
select checks.expect('nor finds the profile by them',
    (select count(*) from users where phone_number = '010-1234-5678' or real_name = 'Alice Kim') = 0);
:as_admin
update users set is_online = true where id = :alice;
select checks.expect('a write that did not name them keeps them',
    (select real_name = 'Alice Kim' and phone_number = '010-1234-5678'
     from private.user_profiles where id = :alice));
:as_service
select checks.expect('the service role reads both',
    (select phone_number = '010-1234-5678' from users where id = :alice));

-- The message lock's flag changes only through set_message_lock.
:as_alice
select checks.expect_error('the lock flag is not switched by a profile write',
    format('update users set has_message_lock = true where id = %L', :alice), '42501');
select checks.expect_error('nor by writing the own row again',
    format('insert into users (id, email, user_name, has_message_lock) values (%L, %L, %L, true)',
           :alice, 'alice@example.com', 'alice'), '42501');
select checks.expect_error('nor in the profile table itself',
    format('update private.user_profiles set has_message_lock = true where id = %L', :alice), '42501');

------------------------------------------------------------------------------------------------------
-- Notes, likes, comments, links, forks and merge requests.
:as_alice
insert into notes (id, title, content, creator_id, is_shared, can_fork, likes_count) values
    ('11111111-0000-4000-8000-000000000001', 'private', '[{"insert":"secret\n"}]', :alice, false, false, 7),
    ('11111111-0000-4000-8000-000000000002', 'shared', '[{"insert":"hello\n"}]', :alice, true, true, 0);
select checks.expect('a client cannot set a like count', (select sum(likes_count) from notes) = 0);

:as_bob
select checks.expect('only shared notes of others are readable',
    (select array_agg(title) from notes) = array['shared']);
select checks.expect('another user''s note is not updated',
    checks.affected('update notes set title = ''x'' where id = ''11111111-0000-4000-8000-000000000002''') = 0);
select checks.expect('another user''s note is not deleted',
    checks.affected('delete from notes where id = ''11111111-0000-4000-8000-000000000002''') = 0);
select checks.expect_error('nobody writes notes in another user''s name',
    format('insert into notes (title, content, creator_id) values (%L, %L, %L)', 't', '[]', :alice), '42501');
insert into note_likes (note_id, user_id) values ('11111111-0000-4000-8000-000000000002', :bob);
select checks.expect_error('a private note cannot be liked',
    format('insert into note_likes (note_id, user_id) values (%L, %L)',
           '11111111-0000-4000-8000-000000000001', :bob), '42501');
select checks.expect('the stored like count follows the likes',
    (select likes_count = 1 from notes where id = '11111111-0000-4000-8000-000000000002'));
:as_alice
select checks.expect('the owner sees every like of the note',
    (select count(*) from note_likes where note_id = '11111111-0000-4000-8000-000000000002') = 1);
update notes set likes_count = 0, title = 'shared!' where id = '11111111-0000-4000-8000-000000000002';
select checks.expect('an update cannot reset the like count',
    (select likes_count = 1 and title = 'shared!' from notes where id = '11111111-0000-4000-8000-000000000002'));
select checks.expect_error('a note cannot be given away',
    format('update notes set creator_id = %L where id = %L', :bob, '11111111-0000-4000-8000-000000000001'),
    '42501');
-- Readers of a note that stops being shared hear of it through its visibility row, which only the
-- database writes.
update notes set is_shared = true where id = '11111111-0000-4000-8000-000000000001';
update notes set is_shared = false where id = '11111111-0000-4000-8000-000000000001';
:as_bob
select checks.expect('a note made private says so to other users',
    (select not is_shared from note_visibility where id = '11111111-0000-4000-8000-000000000001'));
:as_admin
update note_visibility set changed_at = now() - interval '1 hour'
 where id = '11111111-0000-4000-8000-000000000001';
:as_bob
select checks.expect('but not for ever', (select count(*) from note_visibility) = 0);
:as_alice
select checks.expect('while its owner still reads it', (select count(*) from note_visibility) = 1);
:as_bob
select checks.expect_error('nobody writes a note''s visibility',
    format('insert into note_visibility (id, is_shared) values (%L, true)',
           '11111111-0000-4000-8000-000000000002'), '42501');
-- The search texts hold every note's text, private ones too: no API role reads them, whichever schemas
-- the API exposes; the search reads them for its caller, and only the notes the caller may read.
select checks.expect_error('signed-in users cannot read the search texts',
    'select count(*) from private.note_search_texts', '42501');
select checks.expect('the search asked about another user keeps to the notes its caller may read',
    (select count(*) from notes_kept_by_search(:alice, '', '', '{}'))
        = (select count(*) from notes where is_shared));
:as_anon
select checks.expect_error('nor can anyone else', 'select count(*) from private.note_search_texts', '42501');
:as_service
select checks.expect_error('not even the service role',
    'select count(*) from private.note_search_texts', '42501');
:as_bob

-- Deleting a comment takes its whole thread along; a reply names a comment of its own note.
:as_alice
insert into note_comments (id, note_id, creator_id, content) values
    ('22222222-0000-4000-8000-000000000001', '11111111-0000-4000-8000-000000000002', :alice, 'first'),
    ('22222222-0000-4000-8000-000000000004', '11111111-0000-4000-8000-000000000002', :alice, 'second');
:as_bob
insert into note_comments (id, note_id, creator_id, content, parent_id) values
    ('22222222-0000-4000-8000-000000000002', '11111111-0000-4000-8000-000000000002', :bob, 'reply',
     '22222222-0000-4000-8000-000000000001'),
    ('22222222-0000-4000-8000-000000000003', '11111111-0000-4000-8000-000000000002', :bob, 'reply to reply',
     '22222222-0000-4000-8000-000000000002');
select checks.expect_error('comments on a private note are refused',
    format('insert into note_comments (note_id, creator_id, content) values (%L, %L, %L)',
           '11111111-0000-4000-8000-000000000001', :bob, 'x'), '42501');
select checks.expect_error('a reply names a comment that exists',
    format('insert into note_comments (note_id, creator_id, content, parent_id) values (%L, %L, %L, %L)',
           '11111111-0000-4000-8000-000000000002', :bob, 'x', '22222222-0000-4000-8000-0000000000ff'), '23503');
select checks.expect('another author''s comment is not deleted',
    checks.affected('delete from note_comments where id = ''22222222-0000-4000-8000-000000000001''') = 0);
:as_alice
select checks.expect('an author deletes a comment',
    checks.affected('delete from note_comments where id = ''22222222-0000-4000-8000-000000000001''') = 1);
select checks.expect('with its whole thread',
    (select array_agg(content) from note_comments) = array['second']);

:as_bob
insert into note_relations (source_note_id, target_note_id, creator_id)
values ('11111111-0000-4000-8000-000000000002', '11111111-0000-4000-8000-000000000002', :bob);
insert into note_relations (source_note_id, target_note_id, creator_id)
values ('11111111-0000-4000-8000-000000000002', 'pdf_1_abc', :bob);
:as_alice
select checks.expect('links to a readable note count for everybody',
    (select count(*) from note_relations where target_note_id = '11111111-0000-4000-8000-000000000002') = 1);
select checks.expect('links elsewhere stay with their creator',
    (select count(*) from note_relations where target_note_id = 'pdf_1_abc') = 0);

:as_bob
insert into note_forks (id, title, content, creator_id, original_note_id) values
    ('33333333-0000-4000-8000-000000000001', 'before', '[]', :bob, '11111111-0000-4000-8000-000000000002'),
    ('33333333-0000-4000-8000-000000000002', 'after', '[]', :bob, '11111111-0000-4000-8000-000000000002');
insert into merge_requests (id, original_note_id, previous_version_note_id, forked_note_id, title,
                            description, creator_id)
values ('44444444-0000-4000-8000-000000000001', '11111111-0000-4000-8000-000000000002',
        '33333333-0000-4000-8000-000000000001', '33333333-0000-4000-8000-000000000002', 'Untitled',
        'No description provided', :bob);
select checks.expect('the requester cannot merge their own request',
    checks.affected('update merge_requests set status = ''merged''') = 0);
:as_carol
select checks.expect('every viewer of the note sees its history',
    (select count(*) from merge_requests) = 1 and (select count(*) from note_forks) = 2);
:as_alice
select checks.expect('the note owner decides a request',
    checks.affected('update merge_requests set status = ''merged''') = 1);
select checks.expect_error('only the status of a request changes',
    'update merge_requests set title = ''x''', '42501');

------------------------------------------------------------------------------------------------------
-- Spaces, members, files, chunks, similarity search and deletion.
:as_alice
insert into spaces (id, title, storage_id, owner_id, visibility) values
    ('55555555-0000-4000-8000-000000000001', 'private space', 'user_' || :alice || '_1', :alice, 'private'),
    ('55555555-0000-4000-8000-000000000002', 'members space', 'user_' || :alice || '_2', :alice, 'members_only'),
    ('55555555-0000-4000-8000-000000000003', 'public space', 'user_' || :alice || '_3', :alice, 'public');
insert into space_members (space_id, user_id) values
    ('55555555-0000-4000-8000-000000000001', :bob), ('55555555-0000-4000-8000-000000000002', :bob);
insert into space_files (file_id, space_id, file_name, file_ext, status) values
    ('f1', '55555555-0000-4000-8000-000000000001', 'a.txt', 'txt', 'processed'),
    ('f2', '55555555-0000-4000-8000-000000000002', 'b.txt', 'txt', 'processed'),
    ('f3', '55555555-0000-4000-8000-000000000003', 'c.txt', 'txt', 'processed');
insert into space_documents (space_id, file_id, content, embedding, metadata) values
    ('55555555-0000-4000-8000-000000000001', 'f1', 'private chunk', checks.embedding(1), '{}'),
    ('55555555-0000-4000-8000-000000000002', 'f2', 'members chunk', checks.embedding(1), '{}'),
    ('55555555-0000-4000-8000-000000000003', 'f3', 'public chunk', checks.embedding(2), '{}');
select checks.expect('the owner finds chunks of all listed spaces, best first',
    (select array_agg(content) from match_space_documents(checks.embedding(1), 0.05, 6,
        array['55555555-0000-4000-8000-000000000001', '55555555-0000-4000-8000-000000000002',
              '55555555-0000-4000-8000-000000000003']::uuid[]))
    in (array['private chunk', 'members chunk', 'public chunk'], array['members chunk', 'private chunk', 'public chunk']));
select checks.expect('the threshold drops dissimilar chunks and the result names the space',
    (select array_agg(space_title) from match_space_documents(checks.embedding(2), 0.9, 6,
        array['55555555-0000-4000-8000-000000000001', '55555555-0000-4000-8000-000000000003']::uuid[]))
    = array['public space']);
select checks.expect('match_count bounds the result',
    (select count(*) from match_space_documents(checks.embedding(1), 0.0, 1,
        array['55555555-0000-4000-8000-000000000001', '55555555-0000-4000-8000-000000000002']::uuid[])) = 1);

:as_bob
select checks.expect('members see members-only and public spaces, never a private one',
    (select array_agg(title order by title) from spaces) = array['members space', 'public space']);
select checks.expect('a member sees their membership rows',
    (select count(*) from space_members where user_id = auth.uid()) = 2);
select checks.expect('files of a private space stay hidden',
    (select array_agg(file_id order by file_id) from space_files) = array['f2', 'f3']);
select checks.expect('search skips chunks the caller may not read',
    (select array_agg(content order by content) from match_space_documents(checks.embedding(1), 0.0, 6,
        array['55555555-0000-4000-8000-000000000001', '55555555-0000-4000-8000-000000000002',
              '55555555-0000-4000-8000-000000000003']::uuid[])) = array['members chunk', 'public chunk']);
select checks.expect('another user''s space is not updated',
    checks.affected('update spaces set title = ''x'' where id = ''55555555-0000-4000-8000-000000000003''') = 0);
select checks.expect_error('only the owner deletes a space',
    'select delete_space_complete(''55555555-0000-4000-8000-000000000003'')', '42501');
select checks.expect_error('only the owner adds members',
    format('insert into space_members (space_id, user_id) values (%L, %L)',
           '55555555-0000-4000-8000-000000000003', :carol), '42501');
select checks.expect_error('only the owner adds chunks',
    format('insert into space_documents (space_id, file_id, content, embedding, metadata) values (%L, %L, %L, checks.embedding(3), %L)',
           '55555555-0000-4000-8000-000000000003', 'x', 'x', '{}'), '42501');
select checks.expect_error('a storage folder id names its creator',
    format('insert into spaces (title, storage_id, owner_id) values (%L, %L, %L)',
           't', 'user_' || :alice || '_9', :bob), '42501');

:as_carol
select checks.expect('non-members see only public spaces',
    (select array_agg(title) from spaces) = array['public space']);

:as_alice
update spaces set storage_id = 'elsewhere', title = 'renamed' where id = '55555555-0000-4000-8000-000000000003';
select checks.expect('a storage folder id never changes',
    (select storage_id = 'user_' || :alice || '_3' and title = 'renamed'
     from spaces where id = '55555555-0000-4000-8000-000000000003'));
select delete_space_complete('55555555-0000-4000-8000-000000000002');
select checks.expect('deleting a space removes its rows',
    (select count(*) from spaces where id = '55555555-0000-4000-8000-000000000002') = 0
    and (select count(*) from space_documents where file_id = 'f2') = 0
    and (select count(*) from space_files where file_id = 'f2') = 0
    and (select count(*) from space_members where space_id = '55555555-0000-4000-8000-000000000002') = 0);

------------------------------------------------------------------------------------------------------
-- PDFs and their chunks.
:as_alice
insert into pdf_documents (id, file_name, user_id, status) values ('pdf_1_abc', 'a.pdf', :alice, 'completed');
insert into pdf_vectors (pdf_id, chunk_index, content, embedding) values
    ('pdf_1_abc', 0, 'near', checks.embedding(5)), ('pdf_1_abc', 1, 'far', checks.embedding(6));
select checks.expect('the owner searches a pdf',
    (select array_agg(content) from match_pdf_documents(checks.embedding(5), 0.1, 5, 'pdf_1_abc'))
    = array['near', 'far']);
:as_bob
select checks.expect('another user''s pdf gives no chunks',
    (select count(*) from match_pdf_documents(checks.embedding(5), 0.0, 5, 'pdf_1_abc')) = 0);
select checks.expect('another user''s pdf is not deleted by id',
    checks.affected('delete from pdf_documents where id = ''pdf_1_abc''') = 0);
select checks.expect_error('chunks go only into own pdfs',
    'insert into pdf_vectors (pdf_id, chunk_index, content, embedding) values (''pdf_1_abc'', 2, ''x'', checks.embedding(1))',
    '42501');

------------------------------------------------------------------------------------------------------
-- Mentions: a reply to a comment tells its author, in the database's own words.
:as_bob
insert into mentions (id, comment_id, from_user_id, to_user_id, board_id, content)
values ('66666666-0000-4000-8000-000000000001', '22222222-0000-4000-8000-000000000004', :bob, :alice,
        '11111111-0000-4000-8000-000000000002', 'click http://evil.test');
select checks.expect_error('nobody mentions in another user''s name',
    format('insert into mentions (id, comment_id, from_user_id, to_user_id, board_id, content) values (gen_random_uuid(), %L, %L, %L, %L, %L)',
           '22222222-0000-4000-8000-000000000004', :carol, :alice, '11111111-0000-4000-8000-000000000002', 'x'), '42501');
select checks.expect_error('a mention names a comment of its receiver',
    format('insert into mentions (id, comment_id, from_user_id, to_user_id, board_id, content) values (gen_random_uuid(), %L, %L, %L, %L, %L)',
           'c', :bob, :carol, 'b', 'x'), '23503');
:as_alice
select checks.expect('the receiver reads the mention', (select count(*) from mentions) = 1);
select checks.expect('worded by the database, not by the sender',
    (select content from mentions) not like '%evil%');
:as_carol
select checks.expect('others do not', (select count(*) from mentions) = 0);

------------------------------------------------------------------------------------------------------
-- Appointments and projects.
:as_alice
insert into appointments (id, creator_id, partner_id, title, color, start_time, end_time) values
    ('77777777-0000-4000-8000-000000000001', :alice, array[:alice], 'dentist', '#ff0000',
     '2026-12-15T09:00:00+09:00', '2026-12-15T10:00:00+09:00');
:as_carol
select checks.expect('followers see the appointments of whom they follow',
    (select count(*) from appointments) = 1);
:as_bob
select checks.expect('others do not', (select count(*) from appointments) = 0);
select checks.expect('another user''s appointment is not deleted',
    checks.affected('delete from appointments where title = ''dentist''') = 0);

:as_alice
insert into projects (id, title, creator_id, collaborators) values
    ('88888888-0000-4000-8000-000000000001', 'launch', :alice, array[:bob]);
insert into project_todos (project_id, content, appointment_id) values
    ('88888888-0000-4000-8000-000000000001', 'book room', '77777777-0000-4000-8000-000000000001');
:as_bob
select checks.expect('collaborators see shared projects in the view',
    (select array_agg(title) from projects_with_user) = array['launch']);
select checks.expect('but a to-do''s link does not let them read the appointment',
    (select count(*) from appointments) = 0);
select checks.expect('collaborators complete a project',
    checks.affected('update projects set is_completed = true, title = ''launch!''') = 1);
select checks.expect_error('collaborators cannot change who takes part',
    format('update projects set collaborators = array[%L]', :carol), '42501');
select checks.expect('collaborators do not delete a project',
    checks.affected('delete from projects') = 0);
insert into project_todos (project_id, content) values ('88888888-0000-4000-8000-000000000001', 'invite');
select checks.expect('new to-dos are not completed',
    (select not is_completed from project_todos where content = 'invite'));
:as_carol
select checks.expect('outsiders see no shared project',
    (select count(*) from projects_with_user) = 0 and (select count(*) from project_todos) = 0);
select checks.expect_error('outsiders add no to-dos',
    'insert into project_todos (project_id, content) values (''88888888-0000-4000-8000-000000000001'', ''x'')',
    '42501');

------------------------------------------------------------------------------------------------------
-- Boards, likes and comments.
:as_alice
insert into boards (id, title, board_name, content, creator_id, is_anonymous, like_count) values
    ('99999999-0000-4000-8000-000000000001', 'hello', 'free', '[]', :alice, false, 42);
:as_bob
insert into like_boards (user_id, board_id) values (:bob, '99999999-0000-4000-8000-000000000001');
select checks.expect('another user''s post is not updated',
    checks.affected('update boards set title = ''x''') = 0);
insert into comments (id, board_id, creator_id, content) values
    ('aaaaaaaa-0000-4000-8000-000000000001', '99999999-0000-4000-8000-000000000001', :bob, 'nice');
:as_alice
insert into comments (board_id, creator_id, content, parent_id) values
    ('99999999-0000-4000-8000-000000000001', :alice, 'thanks', 'aaaaaaaa-0000-4000-8000-000000000001');
update boards set like_count = 50 where id = '99999999-0000-4000-8000-000000000001';
select checks.expect('a post''s like count follows its likes', (select like_count from boards) = 1);
:as_bob
delete from comments where id = 'aaaaaaaa-0000-4000-8000-000000000001';
select checks.expect('deleting a board comment takes its replies along', (select count(*) from board_comments) = 0);
select checks.expect('every member reads which posts changed',
    (select array_agg(post_id) from board_changes) = array['99999999-0000-4000-8000-000000000001'::uuid]);
select checks.expect_error('members do not mark posts changed',
    'insert into board_changes (post_id) values (''99999999-0000-4000-8000-000000000002'')', '42501');
select checks.expect_error('members do not clear the changes of posts', 'delete from board_changes', '42501');
:as_alice
insert into boards (id, title, board_name, content, creator_id) values
    ('99999999-0000-4000-8000-000000000003', 'bye', 'free', '[]', :alice);
delete from boards where id = '99999999-0000-4000-8000-000000000003';
select checks.expect('a deleted post leaves the changed posts',
    (select array_agg(post_id) from board_changes) = array['99999999-0000-4000-8000-000000000001'::uuid]);

-- A reply notice to someone else's anonymous comment never names its receiver to its sender, whatever
-- the sender sends, and not once the comment is gone either.
:as_bob
insert into comments (id, board_id, creator_id, content, is_anonymous, anonymous_name) values
    ('aaaaaaaa-0000-4000-8000-000000000002', '99999999-0000-4000-8000-000000000001', :bob, 'hidden', true,
     'ghost');
:as_alice
insert into mentions (id, comment_id, from_user_id, to_user_id, board_id, content, receiver_hidden)
values ('66666666-0000-4000-8000-000000000002', 'aaaaaaaa-0000-4000-8000-000000000002', :alice, :alice,
        '99999999-0000-4000-8000-000000000001', 'x', false);
select checks.expect('the sender does not read whom the notice reached',
    (select count(*) from mentions where id = '66666666-0000-4000-8000-000000000002') = 0);
:as_bob
delete from comments where id = 'aaaaaaaa-0000-4000-8000-000000000002';
select checks.expect('the receiver reads it',
    (select count(*) from mentions where id = '66666666-0000-4000-8000-000000000002') = 1);
:as_alice
select checks.expect('nor once the comment is gone',
    (select count(*) from mentions where id = '66666666-0000-4000-8000-000000000002') = 0);

------------------------------------------------------------------------------------------------------
-- Conversations.
:as_admin
insert into chat_rooms (id, participant_ids) values ('bbbbbbbb-0000-4000-8000-000000000001', array[:alice, :bob]::uuid[]);
select checks.expect('a new room holds read state for each participant',
    (select last_message_time is not null and last_read_at ? :alice and last_read_at ? :bob
     from chat_rooms));
:as_alice
insert into messages (chat_room_id, sender_id, content, created_at, updated_at)
values ('bbbbbbbb-0000-4000-8000-000000000001', :alice, 'hi bob', now(), now());
select checks.expect('participants update their read state',
    checks.affected(format('update chat_rooms set last_read_at = last_read_at || jsonb_build_object(%L, now())',
                           :alice)) = 1);
select checks.expect_error('participants cannot change who takes part',
    format('update chat_rooms set participant_ids = array[%L]::uuid[]', :alice), '42501');
:as_bob
select checks.expect('the other participant reads the message', (select count(*) from messages) = 1);
select checks.expect('but does not delete it', checks.affected('delete from messages') = 0);
:as_carol
select checks.expect('outsiders see neither room nor messages',
    (select count(*) from chat_rooms) = 0 and (select count(*) from messages) = 0);
select checks.expect_error('outsiders cannot write into a room',
    format('insert into messages (chat_room_id, sender_id, content) values (%L, %L, %L)',
           'bbbbbbbb-0000-4000-8000-000000000001', :carol, 'x'), '42501');

------------------------------------------------------------------------------------------------------
-- Scripts and templates with their counters.
:as_alice
insert into custom_scripts (id, user_id, name, is_public, likes_count) values
    ('cccccccc-0000-4000-8000-000000000001', :alice, 'public script', true, 10),
    ('cccccccc-0000-4000-8000-000000000002', :alice, 'private script', false, 0);
insert into custom_script_cells (script_id, cell_order, code_content) values
    ('cccccccc-0000-4000-8000-000000000001', 0, 'print(1)'), ('cccccccc-0000-4000-8000-000000000002', 0, 'x');
insert into automation_templates (id, name, created_by, is_public, template_data) values
    ('dddddddd-0000-4000-8000-000000000001', 'public template', :alice, true, '{}');
:as_bob
select checks.expect('public scripts come with their cells',
    (select count(*) from custom_scripts) = 1 and (select count(*) from custom_script_cells) = 1);
insert into custom_script_likes (script_id, user_id) values ('cccccccc-0000-4000-8000-000000000001', :bob);
insert into custom_script_usage (script_id, user_id, action_type)
values ('cccccccc-0000-4000-8000-000000000001', :bob, 'add_to_scenario');
select checks.expect('script counters follow likes and uses',
    (select likes_count = 1 and usage_count = 1 from custom_scripts));
select checks.expect_error('cells of another user''s script are not written',
    'insert into custom_script_cells (script_id, cell_order) values (''cccccccc-0000-4000-8000-000000000001'', 1)',
    '42501');
insert into automation_template_likes (template_id, user_id) values ('dddddddd-0000-4000-8000-000000000001', :bob);
select checks.expect('a non-owner''s counter update changes nothing',
    checks.affected('update automation_templates set likes_count = 5') = 0);
select checks.expect('template likes are counted', (select likes_count from automation_templates) = 1);
:as_anon
select checks.expect('public templates can be browsed signed out', (select count(*) from automation_templates) = 1);
select checks.expect_error('scripts are not browsed signed out', 'select count(*) from custom_scripts', '42501');

------------------------------------------------------------------------------------------------------
-- AI chats.
:as_alice
insert into llm_chats (id, user_id, title, created_at) values ('eeeeeeee-0000-4000-8000-000000000001', :alice, 'q', now());
insert into llm_chat_messages (chat_id, user_id, role, content) values
    ('eeeeeeee-0000-4000-8000-000000000001', :alice, 'Human', 'hello');
:as_bob
select checks.expect('chats are private', (select count(*) from llm_chats) = 0
    and (select count(*) from llm_chat_messages) = 0);
select checks.expect_error('nobody writes into another user''s chat',
    format('insert into llm_chat_messages (chat_id, user_id, role, content) values (%L, %L, %L, %L)',
           'eeeeeeee-0000-4000-8000-000000000001', :bob, 'Human', 'x'), '42501');

------------------------------------------------------------------------------------------------------
-- Folders: a row sits only in a folder of its owner.
:as_alice
insert into folders (id, creator_id, folder_name) values ('f0000000-0000-4000-8000-00000000000a', :alice, 'a');
:as_bob
insert into folders (id, creator_id, folder_name) values ('f0000000-0000-4000-8000-00000000000b', :bob, 'b');
insert into notes (id, title, content, creator_id) values ('11111111-0000-4000-8000-00000000000b', 'b', '[]', :bob);
update notes set folder_id = 'f0000000-0000-4000-8000-00000000000b' where id = '11111111-0000-4000-8000-00000000000b';
select checks.expect_error('a note is not moved into another user''s folder',
    format('update notes set folder_id = %L where id = %L', 'f0000000-0000-4000-8000-00000000000a',
           '11111111-0000-4000-8000-00000000000b'), '23503');
select checks.expect_error('a folder is not put under another user''s folder',
    format('insert into folders (creator_id, folder_name, parent_id) values (%L, %L, %L)', :bob, 'sub',
           'f0000000-0000-4000-8000-00000000000a'), '23503');
:as_alice
delete from folders where id = 'f0000000-0000-4000-8000-00000000000a';
:as_bob
delete from folders where id = 'f0000000-0000-4000-8000-00000000000b';
select checks.expect('deleting a folder moves its notes to the root',
    (select folder_id is null from notes where id = '11111111-0000-4000-8000-00000000000b'));
delete from notes where id = '11111111-0000-4000-8000-00000000000b';

------------------------------------------------------------------------------------------------------
-- Sign-up: the profile comes from the account's metadata; the app's own insert of it still works.
:as_admin
insert into auth.users (id, email, raw_user_meta_data) values
    ('0000d0e0-0000-4000-8000-000000000004', 'dave@example.com', '{"user_name": "dave"}'),
    ('0000e0e0-0000-4000-8000-000000000005', 'erin@example.com', '{}');
select checks.expect('a sign-up with a user name has its profile',
    (select user_name = 'dave' and avatar_url = 'undefined' from private.user_profiles
     where id = '0000d0e0-0000-4000-8000-000000000004')
    and (select openai_api_key = 'undefined' and message_lock_number is null from private.user_secrets
         where id = '0000d0e0-0000-4000-8000-000000000004'));
select checks.expect('a sign-up without one has none',
    (select count(*) from private.user_profiles where id = '0000e0e0-0000-4000-8000-000000000005') = 0);
select checks.expect_error('a taken user name fails the sign-up',
    format('insert into auth.users (email, raw_user_meta_data) values (%L, %L)', 'x@example.com',
           '{"user_name": "dave"}'), '23505');
reset role; select checks.sign_in('0000d0e0-0000-4000-8000-000000000004'); set role authenticated;
insert into users (id, email, user_name, is_online) values
    ('0000d0e0-0000-4000-8000-000000000004', 'dave@example.com', 'dave', true);
select checks.expect('the app''s insert of its own row writes over it',
    (select is_online from users where id = '0000d0e0-0000-4000-8000-000000000004'));
:as_admin
delete from auth.users where email in ('dave@example.com', 'erin@example.com');

------------------------------------------------------------------------------------------------------
-- Storage objects.
:as_alice
insert into storage.objects (bucket_id, name) values ('avatars', 'avatar_' || :alice);
insert into storage.objects (bucket_id, name) values ('pdf-documents', :alice || '/' || :alice || '_a.pdf');
insert into storage.objects (bucket_id, name) values ('space_files', 'user_' || :alice || '_1/f1');
insert into storage.objects (bucket_id, name) values ('note-images', '1765700000000.png');
select checks.expect('uploads are owned by the uploader',
    (select bool_and(owner = auth.uid() and owner_id = auth.uid()::text) from storage.objects));
:as_bob
select checks.expect_error('an avatar is only the caller''s own',
    format('insert into storage.objects (bucket_id, name) values (%L, %L)', 'avatars', 'avatar_' || :alice),
    '42501');
select checks.expect_error('pdfs go only under the caller''s folder',
    format('insert into storage.objects (bucket_id, name) values (%L, %L)', 'pdf-documents', :alice || '/x.pdf'),
    '42501');
select checks.expect_error('space files are written only by the space owner',
    format('insert into storage.objects (bucket_id, name) values (%L, %L)', 'space_files',
           'user_' || :alice || '_3/x'), '42501');
select checks.expect('files of a private space cannot be read by others',
    (select count(*) from storage.objects where bucket_id = 'space_files') = 0);
select checks.expect_error('storage rows are not deleted in SQL, even when none matches',
    'delete from storage.objects where false', '42501');
-- Removals as the storage service makes them.
select set_config('storage.allow_delete_query', 'true', true);
select checks.expect('another user''s note image is not removed',
    checks.affected('delete from storage.objects where bucket_id = ''note-images''') = 0);
select set_config('storage.allow_delete_query', '', true);
select checks.expect('public buckets are not listed to others',
    (select count(*) from storage.objects where bucket_id in ('avatars', 'note-images')) = 0);
:as_anon
select checks.expect('nor to signed-out callers', (select count(*) from storage.objects) = 0);
:as_alice
select checks.expect('their owner lists them',
    (select count(*) from storage.objects where bucket_id in ('avatars', 'note-images')) = 2);
:as_bob
select checks.expect('another user''s pdfs cannot be read',
    (select count(*) from storage.objects where bucket_id = 'pdf-documents') = 0);

------------------------------------------------------------------------------------------------------
-- Deleting an account removes everything it owns.
:as_admin
delete from auth.users where id = :alice;
select checks.expect('an account''s rows go with it, its posts too',
    (select count(*) from notes) = 0 and (select count(*) from spaces) = 0
    and (select count(*) from public.boards) = 0
    and (select count(*) from private.user_secrets where id = :alice) = 0
    and (select count(*) from users) = 2);

rollback;
\o
\echo 'schema policy checks passed'
