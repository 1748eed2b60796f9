import { keyFunction } from "../_shared/key_function.ts";

Deno.serve(keyFunction({ apiKey: "OPENROUTER_API_KEY" }, "OpenRouter key"));
