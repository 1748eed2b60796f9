// Which keys a function takes from the variables the platform sets.
import assert from "node:assert/strict";
import { project } from "./project.ts";
import { FunctionError } from "./reply.ts";

const keyVariables = [
  "SUPABASE_URL",
  "SUPABASE_ANON_KEY",
  "SUPABASE_SERVICE_ROLE_KEY",
  "SUPABASE_PUBLISHABLE_KEYS",
  "SUPABASE_SECRET_KEYS",
];

function withVariables<T>(variables: Record<string, string>, work: () => T): T {
  for (const name of keyVariables) Deno.env.delete(name);
  for (const [name, value] of Object.entries(variables)) Deno.env.set(name, value);
  try {
    return work();
  } finally {
    for (const name of keyVariables) Deno.env.delete(name);
  }
}

const url = { SUPABASE_URL: "http://project.test/" };

Deno.test("the current keys win over legacy keys a project still sets", () => {
  const got = withVariables({
    ...url,
    SUPABASE_ANON_KEY: "anon-key",
    SUPABASE_SERVICE_ROLE_KEY: "service-role-key",
    SUPABASE_PUBLISHABLE_KEYS: JSON.stringify({ default: "sb_publishable_a" }),
    SUPABASE_SECRET_KEYS: JSON.stringify({ default: "sb_secret_a" }),
  }, project);
  assert.deepEqual(got, { url: "http://project.test", publicKey: "sb_publishable_a", secretKey: "sb_secret_a" });
});

Deno.test("a dictionary without a default key gives its first key", () => {
  const got = withVariables({
    ...url,
    SUPABASE_PUBLISHABLE_KEYS: JSON.stringify({ web: "sb_publishable_w" }),
    SUPABASE_SECRET_KEYS: JSON.stringify({ ci: "sb_secret_c", other: "sb_secret_o" }),
  }, project);
  assert.equal(got.publicKey, "sb_publishable_w");
  assert.equal(got.secretKey, "sb_secret_c");
});

Deno.test("missing or unreadable keys are a 500 that names the variable, never a guess", () => {
  const cases: [Record<string, string>, RegExp][] = [
    [{ SUPABASE_ANON_KEY: "a", SUPABASE_SERVICE_ROLE_KEY: "s" }, /SUPABASE_URL/],
    [{ ...url, SUPABASE_ANON_KEY: "a" }, /SUPABASE_SECRET_KEYS nor SUPABASE_SERVICE_ROLE_KEY/],
    [{ ...url, SUPABASE_SERVICE_ROLE_KEY: "s" }, /SUPABASE_PUBLISHABLE_KEYS nor SUPABASE_ANON_KEY/],
    [{ ...url, SUPABASE_PUBLISHABLE_KEYS: "sb_publishable_x", SUPABASE_SECRET_KEYS: "{}" }, /not a JSON/],
    [{ ...url, SUPABASE_PUBLISHABLE_KEYS: "{}", SUPABASE_SECRET_KEYS: "{}" }, /holds no key/],
    [{ ...url, SUPABASE_PUBLISHABLE_KEYS: '["k"]', SUPABASE_SECRET_KEYS: "{}" }, /not a JSON/],
  ];
  for (const [variables, message] of cases) {
    assert.throws(() => withVariables(variables, project), (error: unknown) => {
      assert.ok(error instanceof FunctionError);
      assert.equal(error.status, 500);
      assert.match(error.message, message);
      return true;
    });
  }
});
