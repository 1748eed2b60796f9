// Conformance: an independent client library (supabase-js) against our local backend. If the local
// backend drifts from the wire protocols a hosted project speaks, these fail.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { startLocalBackend } from './local_backend.js';

let backend;
const clientOptions = {
  auth: { persistSession: false, autoRefreshToken: false },
  realtime: { transport: WebSocket },
};

function newClient() {
  return createClient(backend.url, backend.anonKey, clientOptions);
}

async function signedUpUser(name) {
  const client = newClient();
  const email = `${name}@example.com`;
  const { data, error } = await client.auth.signUp({ email, password: 'correct horse 1' });
  assert.equal(error, null, error?.message);
  assert.ok(data.session, 'sign-up returns a session (auto-confirm)');
  const id = data.user.id;
  const profile = await client.from('users').insert({ id, email, user_name: name }).select().single();
  assert.equal(profile.error, null, profile.error?.message);
  return { client, id, email };
}

let alice;
let bob;

before(async () => {
  backend = await startLocalBackend();
  alice = await signedUpUser('alice');
  bob = await signedUpUser('bob');
});

after(async () => {
  await alice?.client.removeAllChannels();
  await bob?.client.removeAllChannels();
  await backend?.stop();
});

test('password sign-in works and a wrong password is refused', async () => {
  const client = newClient();
  const wrong = await client.auth.signInWithPassword({ email: alice.email, password: 'nope nope' });
  assert.ok(wrong.error);
  assert.equal(wrong.error.status, 400);
  const right = await client.auth.signInWithPassword({ email: alice.email, password: 'correct horse 1' });
  assert.equal(right.error, null);
  assert.equal(right.data.user.id, alice.id);
});

test('signed-out clients may only check whether a user name exists', async () => {
  const anon = newClient();
  const { data, error } = await anon.from('users').select('id').eq('user_name', 'alice').limit(1);
  assert.equal(error, null, error?.message);
  assert.deepEqual(data, [{ id: alice.id }]);
  const notes = await anon.from('notes').select('*');
  assert.ok(notes.error || notes.data.length === 0);
});

test('notes: insert, embedded like counts, filters, ordering and policies', async () => {
  const stamp = (minute) => `2026-12-14T10:0${minute}:00+09:00`;
  const inserted = await alice.client
    .from('notes')
    .insert([
      { title: '첫 노트', content: [{ insert: 'alpha, (beta).\n' }], creator_id: alice.id, is_shared: true, created_at: stamp(1) },
      { title: 'private', content: [{ insert: 'secret\n' }], creator_id: alice.id, is_shared: false, created_at: stamp(2) },
    ])
    .select('id, title');
  assert.equal(inserted.error, null, inserted.error?.message);
  const [shared, hidden] = inserted.data;

  const like = await bob.client.from('note_likes').insert({ note_id: shared.id, user_id: bob.id });
  assert.equal(like.error, null, like.error?.message);

  const listed = await bob.client
    .from('notes')
    .select('*, note_likes:note_likes(count)')
    .or(`creator_id.eq.${bob.id},is_shared.eq.true`)
    .order('created_at', { ascending: true });
  assert.equal(listed.error, null, listed.error?.message);
  assert.deepEqual(listed.data.map((n) => n.title), ['첫 노트']);
  assert.deepEqual(listed.data[0].note_likes, [{ count: 1 }]);

  const kept = await alice.client.from('notes').select('likes_count').eq('id', shared.id).single();
  assert.equal(kept.data.likes_count, 1, 'the backend keeps likes_count');

  const byContent = await alice.client
    .from('notes')
    .select('id')
    .or('title.ilike."%(beta)%",content->0->>insert.ilike."%(beta)%"');
  assert.equal(byContent.error, null, byContent.error?.message);
  assert.deepEqual(byContent.data, [{ id: shared.id }]);

  const foreignUpdate = await bob.client.from('notes').update({ title: 'hijacked' }).eq('id', hidden.id).select();
  assert.equal(foreignUpdate.error, null);
  assert.deepEqual(foreignUpdate.data, [], 'updating another user\'s row touches nothing');
  const unchanged = await alice.client.from('notes').select('title').eq('id', hidden.id).single();
  assert.equal(unchanged.data.title, 'private');

  const single = await alice.client.from('notes').select('id').eq('title', 'nothing').single();
  assert.equal(single.error.code, 'PGRST116');
  const maybe = await alice.client.from('notes').select('id').eq('title', 'nothing').maybeSingle();
  assert.equal(maybe.error, null);
  assert.equal(maybe.data, null);

  const removed = await alice.client.from('notes').delete().eq('id', hidden.id).select('id');
  assert.deepEqual(removed.data, [{ id: hidden.id }]);
});

test('rpc: space retrieval ranks by cosine similarity and hides unreadable spaces', async () => {
  const space = await alice.client
    .from('spaces')
    .insert({ title: '공간', storage_id: `user_${alice.id}_1`, owner_id: alice.id })
    .select('id')
    .single();
  assert.equal(space.error, null, space.error?.message);
  const axis = (i) => Array.from({ length: 1536 }, (_, k) => (k === i ? 1 : 0));
  const chunks = await alice.client.from('space_documents').insert([
    { space_id: space.data.id, file_id: 'f1', content: 'x axis', embedding: axis(0), metadata: {}, created_at: '2026-12-14T10:00:00+09:00' },
    { space_id: space.data.id, file_id: 'f1', content: 'y axis', embedding: axis(1), metadata: {}, created_at: '2026-12-14T10:00:00+09:00' },
  ]);
  assert.equal(chunks.error, null, chunks.error?.message);

  const query = axis(0);
  query[1] = 0.5;
  const args = { query_embedding: query, match_threshold: 0.05, match_count: 6, space_ids: [space.data.id] };
  const hits = await alice.client.rpc('match_space_documents', args);
  assert.equal(hits.error, null, hits.error?.message);
  assert.deepEqual(hits.data.map((h) => h.content), ['x axis', 'y axis']);
  assert.equal(hits.data[0].space_title, '공간');

  const foreign = await bob.client.rpc('match_space_documents', args);
  assert.equal(foreign.error, null, foreign.error?.message);
  assert.deepEqual(foreign.data, [], 'a private space is not searchable by others');
});

test('storage: upload, download, public URL and remove', async () => {
  const bucket = alice.client.storage.from('note-images');
  const body = new TextEncoder().encode('not really a png');
  const up = await bucket.upload('1734000000000.png', body, { contentType: 'image/png' });
  assert.equal(up.error, null, up.error?.message);

  const again = await bucket.upload('1734000000000.png', body, { contentType: 'image/png' });
  assert.ok(again.error, 'a second upload without upsert is refused');

  const down = await bucket.download('1734000000000.png');
  assert.equal(down.error, null, down.error?.message);
  assert.equal(await down.data.text(), 'not really a png');

  const { data: url } = bucket.getPublicUrl('1734000000000.png');
  const fetched = await fetch(url.publicUrl);
  assert.equal(fetched.status, 200);

  const foreignRemove = await bob.client.storage.from('note-images').remove(['1734000000000.png']);
  assert.deepEqual(foreignRemove.data ?? [], [], 'only the uploader may remove');
  const removed = await bucket.remove(['1734000000000.png']);
  assert.equal(removed.error, null, removed.error?.message);
  assert.equal(removed.data.length, 1);
});

test('realtime: a new mention reaches its receiver only', async () => {
  const received = [];
  const leaked = [];
  const subscribe = (user, sink) =>
    new Promise((resolve, reject) => {
      user.client
        .channel(`mentions-${user.id}`)
        .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'mentions', filter: `to_user_id=eq.${user.id}` },
          (payload) => sink.push(payload))
        .subscribe((status, error) => {
          if (status === 'SUBSCRIBED') resolve();
          if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') reject(error ?? new Error(status));
        });
    });
  // The array framing is what current clients speak by default.
  assert.equal(bob.client.realtime.vsn, '2.0.0');
  await subscribe(bob, received);
  await subscribe(alice, leaked);

  // A mention answers a real comment of its receiver, and the database words it.
  const note = await alice.client.from('notes').insert({ title: 'n', creator_id: alice.id, is_shared: true })
    .select().single();
  assert.equal(note.error, null, note.error?.message);
  const comment = await bob.client.from('note_comments')
    .insert({ note_id: note.data.id, creator_id: bob.id, content: 'hi' }).select().single();
  assert.equal(comment.error, null, comment.error?.message);
  const mention = {
    id: crypto.randomUUID(), comment_id: comment.data.id, from_user_id: alice.id, to_user_id: bob.id,
    board_id: note.data.id,
    created_at: '2026-12-14T10:00:00+09:00', is_read: false, is_anonymous: false, content: '안녕 @bob',
  };
  const inserted = await alice.client.from('mentions').insert(mention);
  assert.equal(inserted.error, null, inserted.error?.message);

  const deadline = Date.now() + 10000;
  while (received.length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  assert.equal(received.length, 1);
  assert.equal(received[0].eventType, 'INSERT');
  assert.equal(received[0].new.content, 'alice 님이 회원님의 댓글에 답글을 달았습니다.');
  assert.equal(leaked.length, 0);
});
