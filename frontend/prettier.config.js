// Formatting: Prettier's defaults, with Tailwind classes sorted in JSX attributes and in the
// class arguments of `mergeClassNames` and `cva`.
import { existsSync } from "node:fs";

// The class order follows the program's own theme once its style sheet is there.
const stylesheet = "./index.css";

export default {
  plugins: ["prettier-plugin-tailwindcss"],
  tailwindFunctions: ["mergeClassNames", "cva"],
  ...(existsSync(new URL(stylesheet, import.meta.url))
    ? { tailwindStylesheet: stylesheet }
    : {}),
};
