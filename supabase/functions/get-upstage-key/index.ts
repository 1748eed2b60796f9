import { keyFunction } from "../_shared/key_function.ts";

Deno.serve(keyFunction({ apiKey: "UPSTAGE_API_KEY" }, "Upstage key"));
