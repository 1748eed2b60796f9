// A function that hands signed-in users service keys kept as the project's secrets (set with
// `supabase secrets set NAME=value`). Each member of the answer is read from one secret; an unset
// secret is a 500 with an error, never a made-up value. Keys are never logged.

import { answering, FunctionError, json } from "./reply.ts";
import { project } from "./project.ts";
import { signedInUserId } from "./caller.ts";

// `members` maps each member of the answer to the secret that holds it; `label` names the key in
// the error when one is unset.
export function keyFunction(
  members: Record<string, string>,
  label: string,
): (request: Request) => Promise<Response> {
  return (request) =>
    answering(async () => {
      await signedInUserId(request, project());
      const answer: Record<string, string> = {};
      for (const [member, secret] of Object.entries(members)) {
        const value = Deno.env.get(secret);
        if (!value) {
          throw new FunctionError(500, `The ${label} is not configured on this project (secret ${secret})`);
        }
        answer[member] = value;
      }
      return json(200, answer);
    });
}
