import type { Plugin } from "vite";

/**
 * Builds the workbook library (exceljs) from its own CommonJS sources instead of its prebuilt
 * browser bundle, which carries ES5 transpilation, language polyfills, a CSV reader and writer
 * and a whole Node crypto polyfill that reading and writing .xlsx files never use.
 *
 * - `exceljs` resolves to the library's entry without polyfills (Workbook and the enums).
 * - The CSV module, the worksheet password hashing and the XML parser that reading a workbook
 *   takes are replaced by stubs that throw: the library only writes the export.
 * - Node's `fs` is an empty module: only the library's file-name methods use it.
 * - The library's modules and the stream and zip packages it uses get the Node globals they
 *   expect (`Buffer`, `process` with `process.browser` set, `global`), as a browser bundler
 *   provides them, each only where a module reads one without declaring it.
 *
 * Build only: the front-end tests run the library's Node entry in Node.
 */
export function workbookLibrary(): Plugin {
  return {
    name: "pirm-workbook-library",
    apply: "build",
    enforce: "pre",
    async resolveId(source, importer, options) {
      if (source === "exceljs" && !isLibraryModule(importer)) {
        return this.resolve("exceljs/lib/exceljs.bare.js", importer, options);
      }
      if (source === PROCESS_MODULE) return PROCESS_MODULE;
      if (source === "fs" && isLibraryModule(importer)) return EMPTY_MODULE;
      return null;
    },
    load(id) {
      if (id === PROCESS_MODULE) return PROCESS_SOURCE;
      if (id === EMPTY_MODULE) return "module.exports = {};";
      for (const [ending, source] of STUBS) {
        if (normalized(id).endsWith(ending)) return source;
      }
      return null;
    },
    transform(code, id) {
      if (!NODE_STYLE_PACKAGES.test(normalized(id))) return null;
      const preamble = Object.entries(NODE_GLOBALS)
        .filter(([name]) => readsGlobal(code, name))
        .map(([name, value]) => `var ${name} = ${value};\n`)
        .join("");
      return preamble === "" ? null : { code: preamble + code, map: null };
    },
  };
}

const PROCESS_MODULE = "\0pirm-workbook-process";
const EMPTY_MODULE = "\0pirm-workbook-empty";

/** What the library and the streams read of `process` in a browser. */
const PROCESS_SOURCE = `module.exports = {
  browser: true,
  env: {},
  version: "",
  versions: {},
  nextTick(callback, ...args) {
    queueMicrotask(() => callback(...args));
  },
  emitWarning() {},
};`;

const unavailable = (what: string) =>
  `const unavailable = () => { throw new Error(${JSON.stringify(`${what} is not part of this build`)}); };`;

const STUBS: [string, string][] = [
  [
    "/exceljs/lib/csv/csv.js",
    `${unavailable("Reading and writing CSV")}\nmodule.exports = class CSV { constructor() { unavailable(); } };`,
  ],
  // The library only writes the export: the import reads workbooks with its own reader, so the
  // XML parser that reading takes is left out.
  [
    "/exceljs/lib/utils/parse-sax.js",
    `${unavailable("Reading workbooks with the workbook library")}\nmodule.exports = unavailable;`,
  ],
  [
    "/exceljs/lib/utils/encryptor.js",
    `${unavailable("Worksheet password protection")}\nmodule.exports = { hash: unavailable, convertPasswordToHash: unavailable, randomBytes: unavailable };`,
  ],
];

const NODE_GLOBALS = {
  Buffer: 'require("buffer").Buffer',
  process: `require(${JSON.stringify(PROCESS_MODULE)})`,
  global: "globalThis",
};

/** The packages of the library's tree written for Node's globals. */
const NODE_STYLE_PACKAGES =
  /\/node_modules\/(exceljs|jszip|readable-stream|string_decoder|util-deprecate)\//;

function normalized(id: string) {
  return id.replaceAll("\\", "/").split("?")[0];
}

function isLibraryModule(importer: string | undefined) {
  return (
    importer !== undefined &&
    normalized(importer).includes("/node_modules/exceljs/")
  );
}

/** Whether the module reads `name` without declaring it itself. */
function readsGlobal(code: string, name: string) {
  const used = new RegExp(`(?<![.\\w$])${name}(?![\\w$])`);
  const declared = new RegExp(
    `(?:\\b(?:var|let|const|function|class)\\s+${name}\\b)|(?:\\{[^{}]*\\b${name}\\b[^{}]*\\}\\s*=)`,
  );
  return used.test(code) && !declared.test(code);
}
