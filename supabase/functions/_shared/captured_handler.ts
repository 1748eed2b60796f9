// Loads a function's entry module as the platform would run it, but keeps the handler it passes to
// `Deno.serve` instead of listening, so that one process can serve or test several functions.
// Not imported by any function.

export type Handler = (request: Request) => Response | Promise<Response>;

// Deno.serve(handler), Deno.serve(options, handler) or Deno.serve({ ...options, handler }).
function handlerOf(args: unknown[]): Handler {
  const [first, second] = args;
  if (typeof first === "function") return first as Handler;
  if (typeof second === "function") return second as Handler;
  const options = first as { handler?: unknown } | undefined;
  if (typeof options?.handler === "function") return options.handler as Handler;
  throw new Error("Deno.serve was called without a handler");
}

// A module runs once however often it is imported, so each entry's handler is kept.
const loaded = new Map<string, Handler>();

export async function capturedHandler(entry: string | URL): Promise<Handler> {
  const known = loaded.get(entry.toString());
  if (known) return known;
  const serve = Deno.serve;
  let captured: Handler | undefined;
  // deno-lint-ignore no-explicit-any
  (Deno as any).serve = (...args: unknown[]) => {
    captured = handlerOf(args);
    return { finished: Promise.resolve(), shutdown: () => Promise.resolve(), ref() {}, unref() {} };
  };
  try {
    await import(entry.toString());
  } finally {
    // deno-lint-ignore no-explicit-any
    (Deno as any).serve = serve;
  }
  if (!captured) throw new Error(`${entry} does not call Deno.serve`);
  loaded.set(entry.toString(), captured);
  return captured;
}
