import assert from "node:assert/strict";
import { capturedHandler } from "../_shared/captured_handler.ts";
import {
  authUser,
  type Call,
  FakeProject,
  invoke,
  jsonResponse,
  type KeyForm,
  keyForms,
} from "../_shared/testing/fake_project.ts";

const handler = await capturedHandler(new URL("./index.ts", import.meta.url));

const listRoute = "POST /rest/v1/rpc/account_storage_objects";
const deleteAuthRoute = "DELETE /auth/v1/admin/users/alice-id";

interface StoredObject {
  bucket_id: string;
  name: string;
}

// A project with alice's stored objects: the listing answers at most `pageSize` rows, as the REST
// API caps a read; removals take them out.
function projectWith(
  objects: StoredObject[],
  pageSize = 1000,
  overrides: Record<string, (call: Call) => Response> = {},
  keyForm: KeyForm = "legacy",
) {
  const stored = [...objects];
  return new FakeProject({
    "GET /auth/v1/user": authUser({ "alice-token": "alice-id", "bob-token": "bob-id" }),
    [listRoute]: () => jsonResponse(200, stored.slice(0, pageSize)),
    ...Object.fromEntries(["avatars", "board_images", "pdf-documents", "note-images"].map((bucket) => [
      `DELETE /storage/v1/object/${bucket}`,
      (call: Call) => {
        const names = (call.body as { prefixes: string[] }).prefixes;
        const removed = stored.filter((o) => o.bucket_id === bucket && names.includes(o.name));
        stored.splice(0, stored.length, ...stored.filter((o) => !removed.includes(o)));
        return jsonResponse(200, removed);
      },
    ])),
    [deleteAuthRoute]: () => jsonResponse(200, {}),
    ...overrides,
  }, keyForm);
}

const run = (project: FakeProject, token: string | null, body: unknown) =>
  project.with({}, () => invoke(handler, token, body));

for (const keyForm of keyForms) {
  Deno.test(`removes the account's objects through the Storage API, then the account (${keyForm} keys)`, async () => {
    const project = projectWith(
      [
        { bucket_id: "avatars", name: "avatar_alice-id" },
        { bucket_id: "board_images", name: "a.png" },
        { bucket_id: "board_images", name: "b.png" },
        { bucket_id: "pdf-documents", name: "alice-id/alice-id_x.pdf" },
      ],
      1000,
      {},
      keyForm,
    );
    const response = await run(project, "alice-token", { userId: "alice-id" });
    assert.equal(response.status, 200);
    assert.deepEqual(await response.json(), { message: "User deleted" });

    const order = project.calls.map((call) => `${call.method} ${call.path}`);
    assert.deepEqual(order, [
      "GET /auth/v1/user",
      listRoute,
      "DELETE /storage/v1/object/avatars",
      "DELETE /storage/v1/object/board_images",
      "DELETE /storage/v1/object/pdf-documents",
      listRoute,
      deleteAuthRoute,
    ]);
    assert.deepEqual(project.callsTo("DELETE /storage/v1/object/board_images")[0].body, {
      prefixes: ["a.png", "b.png"],
    });
    assert.deepEqual(project.callsTo(listRoute)[0].body, { account: "alice-id" });
    for (const call of project.calls.slice(1)) {
      assert.equal(call.headers.get("Authorization"), `Bearer ${project.secretKey}`, call.path);
      assert.equal(call.headers.get("apikey"), project.secretKey, call.path);
    }
  });
}

Deno.test("removes more objects than one listing or one removal takes", async () => {
  const objects = Array.from({ length: 2500 }, (_, i) => ({ bucket_id: "note-images", name: `${i}.png` }));
  const project = projectWith(objects, 1000);
  const response = await run(project, "alice-token", { userId: "alice-id" });
  assert.equal(response.status, 200);
  assert.equal(project.callsTo(listRoute).length, 4);
  assert.deepEqual(
    project.callsTo("DELETE /storage/v1/object/note-images").map((call) =>
      (call.body as { prefixes: string[] }).prefixes.length
    ),
    [1000, 1000, 500],
  );
  assert.equal(project.callsTo(deleteAuthRoute).length, 1);
});

Deno.test("refusals touch nothing", async (t) => {
  const cases: { name: string; token: string | null; body: unknown; status: number; error: RegExp }[] = [
    {
      name: "another user's account",
      token: "bob-token",
      body: { userId: "alice-id" },
      status: 403,
      error: /own account/,
    },
    {
      name: "signed out",
      token: "anon-key",
      body: { userId: "alice-id" },
      status: 401,
      error: /Sign in first/,
    },
    { name: "no user id", token: "alice-token", body: {}, status: 400, error: /userId is required/ },
    {
      name: "a body that is no JSON",
      token: "alice-token",
      body: undefined,
      status: 400,
      error: /userId is required/,
    },
  ];
  for (const c of cases) {
    await t.step(c.name, async () => {
      const project = projectWith([{ bucket_id: "avatars", name: "avatar_alice-id" }]);
      const response = await run(project, c.token, c.body);
      assert.equal(response.status, c.status);
      assert.match((await response.json()).error, c.error);
      assert.deepEqual(project.calls.map((call) => call.path), ["/auth/v1/user"]);
    });
  }
});

Deno.test("a failed removal keeps the account, so asking again can finish", async (t) => {
  const failures: Record<string, Record<string, (call: Call) => Response>> = {
    "storage refuses": {
      "DELETE /storage/v1/object/avatars": () => jsonResponse(400, { statusCode: "403", message: "denied" }),
    },
    "the listing fails": { [listRoute]: () => jsonResponse(500, { message: "boom" }) },
    // An object listed but never removed would otherwise be listed again forever.
    "storage removes nothing": { "DELETE /storage/v1/object/avatars": () => jsonResponse(200, []) },
  };
  for (const [name, overrides] of Object.entries(failures)) {
    await t.step(name, async () => {
      const project = projectWith([{ bucket_id: "avatars", name: "avatar_alice-id" }], 1000, overrides);
      const response = await run(project, "alice-token", { userId: "alice-id" });
      assert.equal(response.status, 500);
      assert.match((await response.json()).error, /files could not be/);
      assert.equal(project.callsTo(deleteAuthRoute).length, 0);
    });
  }
});

Deno.test("an account the auth service does not have is not found", async () => {
  const project = projectWith([], 1000, {
    [deleteAuthRoute]: () => jsonResponse(404, { msg: "User not found" }),
  });
  const response = await run(project, "alice-token", { userId: "alice-id" });
  assert.equal(response.status, 404);
});
