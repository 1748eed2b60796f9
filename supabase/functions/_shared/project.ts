// The project this function serves, from the variables the platform sets for every function. A
// project gives its API keys in one of two forms: the JSON dictionaries SUPABASE_PUBLISHABLE_KEYS
// and SUPABASE_SECRET_KEYS (named keys, e.g. {"default": "sb_publishable_…"}), and, while its legacy
// keys are on, SUPABASE_ANON_KEY and SUPABASE_SERVICE_ROLE_KEY. A project with its legacy keys
// switched off sets only the first form, so either is taken; the first wins when both are set, as
// a legacy key that was switched off may still be set but is refused. SUPABASE_JWKS is not needed:
// callers are checked by asking the auth service (caller.ts).

import { FunctionError } from "./reply.ts";

function variable(name: string): string | undefined {
  return Deno.env.get(name) || undefined;
}

// The key named "default" of a dictionary of named keys, else its first one.
function namedKey(name: string): string | undefined {
  const text = variable(name);
  if (text === undefined) return undefined;
  let keys: unknown;
  try {
    keys = JSON.parse(text);
  } catch {
    throw new FunctionError(500, `${name} is not a JSON dictionary of keys`);
  }
  if (typeof keys !== "object" || keys === null || Array.isArray(keys)) {
    throw new FunctionError(500, `${name} is not a JSON dictionary of keys`);
  }
  const named = keys as Record<string, unknown>;
  const key = typeof named.default === "string" && named.default !== ""
    ? named.default
    : Object.values(named).find((value) => typeof value === "string" && value !== "");
  if (typeof key !== "string") throw new FunctionError(500, `${name} holds no key`);
  return key;
}

function apiKey(dictionary: string, legacy: string): string {
  const key = namedKey(dictionary) ?? variable(legacy);
  if (!key) throw new FunctionError(500, `Neither ${dictionary} nor ${legacy} is set for this function`);
  return key;
}

export interface Project {
  url: string;
  // The public key (publishable or anon): a request with it has only the rights of its token.
  publicKey: string;
  // The secret key (secret or service role), which passes row-level security.
  secretKey: string;
}

export function project(): Project {
  const url = variable("SUPABASE_URL");
  if (!url) throw new FunctionError(500, "SUPABASE_URL is not set for this function");
  return {
    url: url.replace(/\/+$/, ""),
    publicKey: apiKey("SUPABASE_PUBLISHABLE_KEYS", "SUPABASE_ANON_KEY"),
    secretKey: apiKey("SUPABASE_SECRET_KEYS", "SUPABASE_SERVICE_ROLE_KEY"),
  };
}

// Headers of a request made with the secret key, which passes row-level security: only for what
// the function has already checked the caller may do. A secret key that is no JWT goes in both
// headers too, as the Supabase clients send it: the gateway reads a bearer equal to the apikey as
// the key itself.
export function serviceHeaders(project: Project): Record<string, string> {
  return {
    apikey: project.secretKey,
    Authorization: `Bearer ${project.secretKey}`,
  };
}
