import { keyFunction } from "../_shared/key_function.ts";

// The login ("user:password") and address ("host:port") of the proxy the app's page fetches use.
Deno.serve(
  keyFunction({ proxyAuth: "IPROYAL_PROXY_AUTH", proxyEndpoint: "IPROYAL_PROXY_ENDPOINT" }, "proxy"),
);
