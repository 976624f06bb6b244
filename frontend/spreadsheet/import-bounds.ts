import type { ReadBounds } from "./workbook-reader";

/**
 * What a workbook may hold to be imported; the README states them. A file is refused before its
 * bytes are read when it is larger, a part as soon as it declares or unpacks to more, and a
 * sheet as soon as its rows reach past the last row the format allows.
 */
export const IMPORT_BOUNDS: ReadBounds = {
  fileBytes: 100_000_000,
  partBytes: 400_000_000,
  rows: 1_048_576,
};
