import { keyFunction } from "../_shared/key_function.ts";

Deno.serve(keyFunction({ clientSecret: "GOOGLE_CLIENT_SECRET" }, "Google client secret"));
