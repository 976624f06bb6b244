import type { ReadBounds } from "./workbook-reader/workbook-reader";

/**
 * What a workbook may hold to be imported; the README states them. A file is refused before its
 * bytes are read when it is larger, a part as soon as it declares or unpacks to more, and a
 * sheet as soon as it holds more rows with a value, however far its empty rows reach. The rows
 * are bounded below the format's own 1,048,576 by the import's one all-or-nothing write: 400,000
 * rows of ten columns take the page over 2 GB while they are written, and a million would take
 * twice that. Ten different texts a row are far more than a sheet of transactions holds, and so
 * are a thousand header cells, which a select of the mapping takes a second or two to open.
 */
export const IMPORT_BOUNDS: ReadBounds = {
  fileBytes: 100_000_000,
  partBytes: 500_000_000,
  rows: 500_000,
  texts: 5_000_000,
  headerCells: 1_000,
};
