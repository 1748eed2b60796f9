// Bundles the drawing page into one HTML file: node build.mjs <output.html>
// Everything the page runs is inlined (scripts, styles, the interface fonts), so that serving that one
// file is enough and the page fetches nothing.
import { build } from "esbuild";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const output = process.argv[2];
if (!output) {
  console.error("usage: node build.mjs <output.html>");
  process.exit(2);
}

const result = await build({
  entryPoints: [join(here, "src", "page.jsx")],
  bundle: true,
  minify: true,
  format: "iife",
  target: "chrome100",
  write: false,
  outdir: "out",
  conditions: ["production"],
  define: { "process.env.NODE_ENV": '"production"', "import.meta.env": "{}" },
  loader: { ".woff2": "dataurl", ".png": "dataurl", ".svg": "dataurl" },
  logLevel: "error",
});

let script = "";
let style = "";
for (const file of result.outputFiles) {
  if (file.path.endsWith(".js")) script += file.text;
  else if (file.path.endsWith(".css")) style += file.text;
}
// Inline text must not close its own element early.
script = script.replace(/<\/script/gi, "<\\/script");
style = style.replace(/<\/style/gi, "<\\/style");

const html =
  '<!DOCTYPE html>\n<html lang="ko">\n<head>\n<meta charset="utf-8">\n' +
  '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
  "<title>Drawing</title>\n<style>html,body{margin:0;padding:0;height:100%;overflow:hidden}" +
  "#app{position:fixed;inset:0}</style>\n<style>" + style + "</style>\n</head>\n<body>\n" +
  '<div id="app"></div>\n<script>' + script + "</script>\n</body>\n</html>\n";

mkdirSync(dirname(output), { recursive: true });
writeFileSync(output, html);
