import type { HtmlTagDescriptor, Plugin, Rolldown } from "vite";

type OutputBundle = Rolldown.OutputBundle;
type OutputChunk = Rolldown.OutputChunk;

/**
 * The entry module imports the page's modules dynamically, so that the database starts opening
 * before they are fetched; the browser would learn of them only once the entry has run, and of
 * the first page's route module only once those have run. The page shell names them instead,
 * as module preloads, so that they are fetched (and their imports with them) while the entry
 * still loads.
 *
 * `modules` are source paths from the front end's folder, with a query where the route plugin
 * adds one ("routes/index.tsx?tsr-split=component"). A name that matches no chunk fails the
 * build, so a renamed module cannot silently stop being preloaded.
 *
 * Build only.
 */
export function firstPagePreload(modules: string[]): Plugin {
  return {
    name: "pirm-first-page-preload",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, context) {
        const bundle = context.bundle;
        if (bundle === undefined) return [];
        const files = new Set<string>();
        for (const module of modules) {
          const chunk = chunkOf(bundle, module);
          if (chunk === undefined) {
            throw new Error(`no chunk holds ${module} to preload`);
          }
          addWithImports(bundle, chunk, files);
        }
        return [...files].map((file): HtmlTagDescriptor => ({
          tag: "link",
          attrs: { rel: "modulepreload", crossorigin: true, href: `/${file}` },
          injectTo: "head",
        }));
      },
    },
  };
}

function chunkOf(
  bundle: OutputBundle,
  module: string,
): OutputChunk | undefined {
  const ending = `/${module}`;
  return Object.values(bundle).find(
    (output): output is OutputChunk =>
      output.type === "chunk" &&
      output.facadeModuleId?.replaceAll("\\", "/").endsWith(ending) === true,
  );
}

function addWithImports(
  bundle: OutputBundle,
  chunk: OutputChunk,
  files: Set<string>,
) {
  // The entry has its own script element.
  if (chunk.isEntry || files.has(chunk.fileName)) return;
  files.add(chunk.fileName);
  for (const imported of chunk.imports) {
    const output = bundle[imported];
    if (output?.type === "chunk") addWithImports(bundle, output, files);
  }
}
