import { keyFunction } from "../_shared/key_function.ts";

Deno.serve(keyFunction({ apiKey: "OPENAI_API_KEY" }, "OpenAI key"));
