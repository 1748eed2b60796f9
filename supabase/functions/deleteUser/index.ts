// {"userId"}: a user deletes their own account and nothing else. The account's stored objects are
// removed first, through the Storage API, then the auth user, whose deletion takes the profile and
// every owned row along. In this order a failure leaves the account in place, and asking again
// finishes the work; the other order could leave objects that no account owns and nobody can remove.

import { answering, FunctionError, json } from "../_shared/reply.ts";
import { type Project, project, serviceHeaders } from "../_shared/project.ts";
import { signedInUserId } from "../_shared/caller.ts";

// The Storage API removes at most this many names per request.
const removalBatch = 1000;

interface StoredObject {
  bucket_id: string;
  name: string;
}

async function requestedUserId(request: Request): Promise<string> {
  const body = await request.json().catch(() => null);
  const userId = body?.userId;
  if (typeof userId !== "string" || userId === "") throw new FunctionError(400, "userId is required");
  return userId;
}

async function failureText(response: Response): Promise<string> {
  const text = await response.text();
  try {
    const body = JSON.parse(text);
    return body.message ?? body.msg ?? body.error ?? text;
  } catch {
    return text;
  }
}

// The account's objects still stored; the REST API answers at most a page of rows, so this is asked
// again until nothing is left.
async function storedObjects(target: Project, userId: string): Promise<StoredObject[]> {
  const response = await fetch(`${target.url}/rest/v1/rpc/account_storage_objects`, {
    method: "POST",
    headers: { ...serviceHeaders(target), "Content-Type": "application/json" },
    body: JSON.stringify({ account: userId }),
  });
  if (!response.ok) {
    throw new FunctionError(500, `The account's files could not be listed: ${await failureText(response)}`);
  }
  return await response.json();
}

// Removes the names from the bucket; answers how many went.
async function removeObjects(target: Project, bucket: string, names: string[]): Promise<number> {
  const response = await fetch(`${target.url}/storage/v1/object/${encodeURIComponent(bucket)}`, {
    method: "DELETE",
    headers: { ...serviceHeaders(target), "Content-Type": "application/json" },
    body: JSON.stringify({ prefixes: names }),
  });
  if (!response.ok) {
    throw new FunctionError(500, `The account's files could not be removed: ${await failureText(response)}`);
  }
  return (await response.json()).length;
}

async function removeStoredObjects(target: Project, userId: string): Promise<void> {
  for (;;) {
    const objects = await storedObjects(target, userId);
    if (objects.length === 0) return;
    const byBucket = new Map<string, string[]>();
    for (const object of objects) {
      byBucket.set(object.bucket_id, [...(byBucket.get(object.bucket_id) ?? []), object.name]);
    }
    let removed = 0;
    for (const [bucket, names] of byBucket) {
      for (let start = 0; start < names.length; start += removalBatch) {
        removed += await removeObjects(target, bucket, names.slice(start, start + removalBatch));
      }
    }
    // Listed objects that the Storage API did not remove would be listed again forever.
    if (removed === 0) throw new FunctionError(500, "The account's files could not be removed");
  }
}

async function deleteAuthUser(target: Project, userId: string): Promise<void> {
  const response = await fetch(`${target.url}/auth/v1/admin/users/${encodeURIComponent(userId)}`, {
    method: "DELETE",
    headers: serviceHeaders(target),
  });
  if (response.status === 404) throw new FunctionError(404, "User not found");
  if (!response.ok) {
    throw new FunctionError(500, `The account could not be deleted: ${await failureText(response)}`);
  }
}

Deno.serve((request) =>
  answering(async () => {
    const target = project();
    const callerId = await signedInUserId(request, target);
    const userId = await requestedUserId(request);
    if (userId !== callerId) throw new FunctionError(403, "Only your own account can be deleted");
    await removeStoredObjects(target, userId);
    await deleteAuthUser(target, userId);
    return json(200, { message: "User deleted" });
  })
);
