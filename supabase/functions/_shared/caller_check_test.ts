// Every function is deployed with the platform's token check off (supabase/config.toml), so each
// must refuse a caller who is not signed in by itself, before it reads or changes anything.
import assert from "node:assert/strict";
import { capturedHandler } from "./captured_handler.ts";
import { authUser, FakeProject, invoke, keyForms } from "./testing/fake_project.ts";

const functionsDir = new URL("../", import.meta.url);
const names: string[] = [];
for await (const entry of Deno.readDir(functionsDir)) {
  if (entry.isDirectory && !entry.name.startsWith("_")) names.push(entry.name);
}
names.sort();

Deno.test("every function is checked here", () => {
  assert.ok(names.includes("deleteUser") && names.includes("get-openai-key"), names.join(", "));
});

for (const name of names) {
  const handler = await capturedHandler(new URL(`${name}/index.ts`, functionsDir));
  for (const keyForm of keyForms) {
    Deno.test(`${name} refuses a caller who is not signed in (${keyForm} keys)`, async () => {
      for (const token of [null, "not-a-token", "anon-key", "sb_publishable_default"]) {
        const project = new FakeProject({ "GET /auth/v1/user": authUser({}) }, keyForm);
        const response = await project.with({}, () => invoke(handler, token, { userId: "alice-id" }));
        assert.equal(response.status, 401, `token ${token}`);
        assert.deepEqual(await response.json(), { error: "Sign in first" });
        assert.ok(project.calls.every((call) => call.path === "/auth/v1/user"), `token ${token}`);
      }
    });
  }
}
