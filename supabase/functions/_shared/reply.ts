// Answers in the shapes the app reads: a JSON body, or {"error": text} for a refusal, whose text
// the app shows.

export function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { "Content-Type": "application/json" },
  });
}

export function failure(status: number, message: string): Response {
  return json(status, { error: message });
}

// A failure the function answers with its status; anything else thrown is answered 500.
export class FunctionError extends Error {
  constructor(readonly status: number, message: string) {
    super(message);
  }
}

// Runs `work` and turns what it throws into an answer, so no failure reads as success.
export async function answering(work: () => Promise<Response>): Promise<Response> {
  try {
    return await work();
  } catch (error) {
    if (error instanceof FunctionError) return failure(error.status, error.message);
    return failure(500, error instanceof Error ? error.message : String(error));
  }
}
