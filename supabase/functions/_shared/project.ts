// The project this function serves, from the variables the platform sets for every function.

import { FunctionError } from "./reply.ts";

function required(name: string): string {
  const value = Deno.env.get(name);
  if (!value) throw new FunctionError(500, `${name} is not set for this function`);
  return value;
}

export interface Project {
  url: string;
  anonKey: string;
  serviceRoleKey: string;
}

export function project(): Project {
  return {
    url: required("SUPABASE_URL").replace(/\/+$/, ""),
    anonKey: required("SUPABASE_ANON_KEY"),
    serviceRoleKey: required("SUPABASE_SERVICE_ROLE_KEY"),
  };
}

// Headers of a request made with the service key, which passes row-level security: only for what
// the function has already checked the caller may do.
export function serviceHeaders(project: Project): Record<string, string> {
  return {
    apikey: project.serviceRoleKey,
    Authorization: `Bearer ${project.serviceRoleKey}`,
  };
}
