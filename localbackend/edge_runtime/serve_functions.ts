// Serves every function of a folder (supabase/functions) in one process, as the hosted edge runtime
// serves each: `/<name>[/…]` goes to the handler of `<name>/index.ts`. Folders whose name starts
// with "_" hold shared code, not functions. Listens on a free loopback port and prints
// "listening on <port>" once it takes requests.
//
//   deno run --allow-env --allow-net=127.0.0.1 --allow-read=<folder> serve_functions.ts <folder>

import { capturedHandler, type Handler } from "../../supabase/functions/_shared/captured_handler.ts";

const folder = Deno.args[0];
if (!folder) {
  console.error("usage: serve_functions.ts <functions folder>");
  Deno.exit(2);
}

const handlers = new Map<string, Handler>();
for await (const entry of Deno.readDir(folder)) {
  if (!entry.isDirectory || entry.name.startsWith("_")) continue;
  const index = `${folder}/${entry.name}/index.ts`;
  try {
    await Deno.stat(index);
  } catch {
    continue;
  }
  handlers.set(entry.name, await capturedHandler(new URL(`file://${index}`)));
}

function notFound(): Response {
  return new Response(JSON.stringify({ code: "NOT_FOUND", message: "Requested function was not found" }), {
    status: 404,
    headers: { "Content-Type": "application/json" },
  });
}

Deno.serve({
  hostname: "127.0.0.1",
  port: 0,
  onListen: ({ port }) => console.log(`listening on ${port}`),
}, (request) => {
  const name = decodeURIComponent(new URL(request.url).pathname.split("/")[1] ?? "");
  const handler = handlers.get(name);
  return handler ? handler(request) : notFound();
});
