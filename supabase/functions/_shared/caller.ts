// Who calls: the auth service is asked about the request's token, so a token is accepted only
// while it is valid, names a user and its session has not ended (signing out ends it).

import { FunctionError } from "./reply.ts";
import type { Project } from "./project.ts";

// The signed-in user's id; throws 401 for a missing, anonymous, expired or revoked token.
export async function signedInUserId(request: Request, project: Project): Promise<string> {
  const authorization = request.headers.get("Authorization");
  if (!authorization?.match(/^Bearer\s+\S/i)) throw new FunctionError(401, "Sign in first");
  const response = await fetch(`${project.url}/auth/v1/user`, {
    headers: { apikey: project.publicKey, Authorization: authorization },
  });
  if (response.status >= 500) {
    throw new FunctionError(502, `The auth service failed (${response.status})`);
  }
  const user = response.ok ? await response.json() : null;
  if (typeof user?.id !== "string" || user.id === "") throw new FunctionError(401, "Sign in first");
  return user.id;
}
