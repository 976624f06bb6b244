import type { HtmlTagDescriptor, IndexHtmlTransformHook, Rolldown } from "vite";
import { describe, expect, test } from "vitest";
import { firstPagePreload } from "./first-page-preload";

const root = "/home/someone/pirm/frontend";

function chunk(
  fileName: string,
  facade: string | null,
  imports: string[] = [],
  isEntry = false,
): Rolldown.OutputChunk {
  return {
    type: "chunk",
    fileName,
    facadeModuleId: facade === null ? null : `${root}/${facade}`,
    imports,
    isEntry,
  } as unknown as Rolldown.OutputChunk;
}

// The entry imports the page module dynamically; the page module and the route's module share
// a chunk of libraries, and the entry's own chunk is one of the page module's imports.
const bundle: Rolldown.OutputBundle = Object.fromEntries(
  [
    chunk("assets/index.js", "main.tsx", [], true),
    chunk("assets/start.js", "shell/start.tsx", [
      "assets/vendor.js",
      "assets/index.js",
    ]),
    chunk("assets/vendor.js", null, ["assets/runtime.js"]),
    chunk("assets/runtime.js", null),
    chunk("assets/routes.js", "routes/index.tsx?tsr-split=component", [
      "assets/vendor.js",
    ]),
    chunk("assets/settings.js", "routes/settings.tsx?tsr-split=component", [
      "assets/vendor.js",
    ]),
    {
      type: "asset",
      fileName: "assets/index.css",
    } as unknown as Rolldown.OutputAsset,
  ].map((output) => [output.fileName, output]),
);

function preloads(modules: string[]): HtmlTagDescriptor[] {
  const hook = firstPagePreload(modules).transformIndexHtml as {
    handler: IndexHtmlTransformHook;
  };
  return hook.handler.call(undefined as never, "", {
    path: "/index.html",
    filename: `${root}/index.html`,
    bundle,
  }) as HtmlTagDescriptor[];
}

describe("firstPagePreload", () => {
  test.each([
    {
      modules: ["shell/start.tsx"],
      files: ["start.js", "vendor.js", "runtime.js"],
    },
    {
      modules: ["shell/start.tsx", "routes/index.tsx?tsr-split=component"],
      files: ["start.js", "vendor.js", "runtime.js", "routes.js"],
    },
  ])(
    "preloads $modules with their imports, each once and never the entry",
    ({ modules, files }) => {
      expect(preloads(modules)).toEqual(
        files.map((file) => ({
          tag: "link",
          attrs: {
            rel: "modulepreload",
            crossorigin: true,
            href: `/assets/${file}`,
          },
          injectTo: "head",
        })),
      );
    },
  );

  test("fails the build when a module is in no chunk", () => {
    expect(() => preloads(["shell/renamed.tsx"])).toThrow(
      "no chunk holds shell/renamed.tsx to preload",
    );
  });
});
