// Bundles the drawing page into one HTML file: node build.mjs <output.html>
// Everything the page runs is inlined (scripts, styles, the interface fonts), so that serving that one
// file is enough and the page fetches nothing.
import { build } from "esbuild";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const output = process.argv[2];
if (!output) {
  console.error("usage: node build.mjs <output.html>");
  process.exit(2);
}

// The component loads its Korean texts as a module whose named exports are groups of texts; the page's
// own Korean texts (src/korean_texts.mjs) go over them. The component's import of that module is
// answered by a module that merges the two and exports every group of either.
const KOREAN = /[\\/]@excalidraw[\\/]excalidraw[\\/].*[\\/]locales[\\/]ko-KR-[^\\/]*\.js$/;
const koreanTexts = {
  name: "korean-texts",
  setup(build) {
    build.onResolve({ filter: /ko-KR-[^\\/]*\.js$/ }, (args) => {
      if (args.namespace === "korean-texts") return undefined;
      const path = join(args.resolveDir, args.path);
      return KOREAN.test(path) ? { path, namespace: "korean-texts" } : undefined;
    });
    build.onLoad({ filter: /.*/, namespace: "korean-texts" }, async (args) => {
      const own = (await import(pathToFileURL(join(here, "src", "korean_texts.mjs")))).default;
      const groups = new Set([...Object.keys(await import(pathToFileURL(args.path))), ...Object.keys(own)]);
      groups.delete("default");
      const names = [...groups];
      if (!names.every((name) => /^[A-Za-z_$][\w$]*$/.test(name)))
        throw new Error("unexpected group name in " + args.path);
      const contents =
        `import * as component from ${JSON.stringify(args.path)};\n` +
        `import own from ${JSON.stringify(join(here, "src", "korean_texts.mjs"))};\n` +
        "const merged = (a, b) => {\n" +
        "  if (!b || typeof b !== 'object') return b === undefined ? a : b;\n" +
        "  const out = { ...(a && typeof a === 'object' ? a : {}) };\n" +
        "  for (const key of Object.keys(b)) out[key] = merged(out[key], b[key]);\n" +
        "  return out;\n" +
        "};\n" +
        names.map((name) => `export const ${name} = merged(component.${name}, own.${name});\n`).join("") +
        `export default { ${names.join(", ")} };\n`;
      return { contents, resolveDir: dirname(args.path), loader: "js" };
    });
  },
};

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
  plugins: [koreanTexts],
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
