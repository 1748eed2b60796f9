// The five key functions, each through its own entry module as deployed.
import assert from "node:assert/strict";
import { capturedHandler } from "./captured_handler.ts";
import { authUser, FakeProject, invoke, jsonResponse, type KeyForm, keyForms } from "./testing/fake_project.ts";

const functions: { name: string; secrets: Record<string, string> }[] = [
  { name: "get-openai-key", secrets: { apiKey: "OPENAI_API_KEY" } },
  { name: "get-upstage-key", secrets: { apiKey: "UPSTAGE_API_KEY" } },
  { name: "get-openrouter-key", secrets: { apiKey: "OPENROUTER_API_KEY" } },
  { name: "get-google-client-secret", secrets: { clientSecret: "GOOGLE_CLIENT_SECRET" } },
  {
    name: "get-iproyal-proxy",
    secrets: { proxyAuth: "IPROYAL_PROXY_AUTH", proxyEndpoint: "IPROYAL_PROXY_ENDPOINT" },
  },
];

const signedIn = (keyForm: KeyForm = "legacy") =>
  new FakeProject({ "GET /auth/v1/user": authUser({ "alice-token": "alice-id" }) }, keyForm);

for (const { name, secrets } of functions) {
  const handler = await capturedHandler(new URL(`../${name}/index.ts`, import.meta.url));
  const values = Object.fromEntries(Object.values(secrets).map((secret) => [secret, `value of ${secret}`]));

  for (const keyForm of keyForms) {
    Deno.test(`${name} hands a signed-in user its secrets (${keyForm} keys)`, async () => {
      const project = signedIn(keyForm);
      const response = await project.with(values, () => invoke(handler, "alice-token"));
      assert.equal(response.status, 200);
      assert.deepEqual(
        await response.json(),
        Object.fromEntries(Object.entries(secrets).map(([member, secret]) => [member, `value of ${secret}`])),
      );
      const [asked] = project.callsTo("GET /auth/v1/user");
      assert.equal(asked.headers.get("Authorization"), "Bearer alice-token");
      assert.equal(asked.headers.get("apikey"), project.publicKey);
    });
  }

  Deno.test(`${name} refuses callers the auth service does not know`, async () => {
    for (const token of ["anon-key", "expired-token", null]) {
      const project = signedIn();
      const response = await project.with(values, () => invoke(handler, token));
      assert.equal(response.status, 401, `token ${token}`);
      const text = await response.text();
      assert.deepEqual(JSON.parse(text), { error: "Sign in first" });
      assert.ok(!text.includes("value of"));
    }
  });

  Deno.test(`${name} answers 500 when a secret is not set`, async () => {
    for (const unset of Object.values(secrets)) {
      const { [unset]: _, ...others } = values;
      const response = await signedIn().with(others, () => invoke(handler, "alice-token"));
      assert.equal(response.status, 500);
      const { error } = await response.json();
      assert.match(error, /not configured/);
      assert.match(error, new RegExp(unset));
    }
  });
}

Deno.test("a failing auth service is not taken for a refusal", async () => {
  const handler = await capturedHandler(new URL("../get-openai-key/index.ts", import.meta.url));
  const project = new FakeProject({ "GET /auth/v1/user": () => jsonResponse(503, { message: "down" }) });
  const response = await project.with({ OPENAI_API_KEY: "sk" }, () => invoke(handler, "alice-token"));
  assert.equal(response.status, 502);
  assert.doesNotMatch(await response.text(), /sk/);
});
