import { createRequire } from "node:module";
import type { Plugin } from "vite";

const MODULE = "\0pirm-currency-codes";

/**
 * The program reads only the alphabetic codes of the currency list, while the package ships
 * every currency's name, number, minor unit and countries. The build replaces the package
 * with its `codes()` evaluated here, from the same package, so the list stays the package's.
 *
 * Build only: the front-end tests use the package itself.
 */
export function currencyCodeList(): Plugin {
  return {
    name: "pirm-currency-code-list",
    apply: "build",
    enforce: "pre",
    resolveId(source) {
      return source === "currency-codes" ? MODULE : null;
    },
    load(id) {
      if (id !== MODULE) return null;
      const { codes } = createRequire(import.meta.url)("currency-codes") as {
        codes: () => string[];
      };
      const list = JSON.stringify(codes());
      return `const list = ${list};\nexport function codes() {\n  return list.slice();\n}\n`;
    },
  };
}
