// A project for function tests, without any network: the platform's variables are set and `fetch`
// is answered by routes keyed "METHOD /path" (the path without the project's address). Every call
// is recorded; a call no route answers fails the test.

import type { Handler } from "../captured_handler.ts";

export const projectUrl = "http://project.test";

// The two forms a project gives its API keys in; a project sets one of them here, never both.
export type KeyForm = "legacy" | "current";
export const keyForms: KeyForm[] = ["legacy", "current"];

const keysOf: Record<KeyForm, { publicKey: string; secretKey: string; variables: Record<string, string> }> = {
  legacy: {
    publicKey: "anon-key",
    secretKey: "service-role-key",
    variables: { SUPABASE_ANON_KEY: "anon-key", SUPABASE_SERVICE_ROLE_KEY: "service-role-key" },
  },
  // A second named key beside the default one: the default is the one to use.
  current: {
    publicKey: "sb_publishable_default",
    secretKey: "sb_secret_default",
    variables: {
      SUPABASE_PUBLISHABLE_KEYS: JSON.stringify({ web: "sb_publishable_web", default: "sb_publishable_default" }),
      SUPABASE_SECRET_KEYS: JSON.stringify({ ci: "sb_secret_ci", default: "sb_secret_default" }),
      SUPABASE_JWKS: JSON.stringify({ keys: [] }),
    },
  },
};

export interface Call {
  method: string;
  path: string;
  headers: Headers;
  body: unknown;
}

export type Route = (call: Call, project: FakeProject) => Response | Promise<Response>;

export function jsonResponse(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

export class FakeProject {
  readonly calls: Call[] = [];

  constructor(readonly routes: Record<string, Route>, readonly keyForm: KeyForm = "legacy") {}

  get publicKey(): string {
    return keysOf[this.keyForm].publicKey;
  }

  get secretKey(): string {
    return keysOf[this.keyForm].secretKey;
  }

  // Runs `work` with the project in place of the network, then puts everything back.
  async with<T>(secrets: Record<string, string>, work: () => Promise<T>): Promise<T> {
    const variables = { SUPABASE_URL: projectUrl, ...keysOf[this.keyForm].variables, ...secrets };
    const fetch = globalThis.fetch;
    for (const [name, value] of Object.entries(variables)) Deno.env.set(name, value);
    globalThis.fetch = (input, init) => this.answer(new Request(input, init));
    try {
      return await work();
    } finally {
      globalThis.fetch = fetch;
      for (const name of Object.keys(variables)) Deno.env.delete(name);
    }
  }

  callsTo(key: string): Call[] {
    return this.calls.filter((call) => `${call.method} ${call.path}` === key);
  }

  private async answer(request: Request): Promise<Response> {
    const url = new URL(request.url);
    if (url.origin !== projectUrl) throw new Error(`unexpected request to ${url.origin}`);
    const text = await request.text();
    const call = {
      method: request.method,
      path: url.pathname,
      headers: request.headers,
      body: text ? JSON.parse(text) : null,
    };
    this.calls.push(call);
    const route = this.routes[`${call.method} ${call.path}`];
    if (!route) throw new Error(`no route for ${call.method} ${call.path}`);
    return await route(call, this);
  }
}

// The auth service's answer about a token: `users` maps tokens to user ids; any other token is
// refused as the service refuses it.
export function authUser(users: Record<string, string>): Route {
  return (call, project) => {
    const token = call.headers.get("Authorization")?.replace(/^Bearer /, "") ?? "";
    if (call.headers.get("apikey") !== project.publicKey) return jsonResponse(401, { message: "Invalid API key" });
    const id = users[token];
    return id
      ? jsonResponse(200, { id, aud: "authenticated", role: "authenticated" })
      : jsonResponse(403, { code: 403, error_code: "bad_jwt", msg: "invalid JWT" });
  };
}

export function invoke(handler: Handler, token: string | null, body?: unknown): Promise<Response> {
  const headers = new Headers({ "Content-Type": "application/json" });
  if (token) headers.set("Authorization", `Bearer ${token}`);
  return Promise.resolve(handler(
    new Request("http://functions.test/function", {
      method: "POST",
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    }),
  ));
}
