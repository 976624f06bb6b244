// Test support: small workbooks written part by part, so that a test states the XML it reads
// and can swap any part for a hostile one.
import { zipArchive, type TestZipEntry } from "./zip-writer";

const MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const RELATIONSHIPS =
  "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

/** A worksheet part whose sheet data is `rows`, followed by `tail` (merged ranges, say). */
export const sheetXml = (rows: string, tail = "") =>
  `<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="${MAIN}"><sheetData>${rows}</sheetData>${tail}</worksheet>`;

export interface WorkbookParts {
  /** Sheet names with their parts' XML, in workbook order. */
  sheets?: [string, string][];
  /** The shared strings part's XML. */
  sharedStrings?: string;
  /** The styles part's XML. */
  styles?: string;
  date1904?: boolean;
  /** Entries that take the place of the written ones of the same name, or come after them. */
  entries?: TestZipEntry[];
}

/** The entries of a workbook; sheet n's part is xl/worksheets/sheet<n>.xml. */
export function workbookEntries(parts: WorkbookParts): TestZipEntry[] {
  const sheets = parts.sheets ?? [["Data", sheetXml("")]];
  const related = [
    ...sheets.map(
      (_, index) =>
        `<Relationship Id="rId${index + 1}" Type="${RELATIONSHIPS}/worksheet" Target="worksheets/sheet${index + 1}.xml"/>`,
    ),
    parts.sharedStrings !== undefined &&
      `<Relationship Id="rIdStrings" Type="${RELATIONSHIPS}/sharedStrings" Target="sharedStrings.xml"/>`,
    parts.styles !== undefined &&
      `<Relationship Id="rIdStyles" Type="${RELATIONSHIPS}/styles" Target="/xl/styles.xml"/>`,
  ].filter(Boolean);
  const written: TestZipEntry[] = [
    {
      name: "_rels/.rels",
      content: `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${RELATIONSHIPS}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
    },
    {
      name: "xl/workbook.xml",
      content: `<workbook xmlns="${MAIN}" xmlns:r="${RELATIONSHIPS}">${parts.date1904 ? '<workbookPr date1904="1"/>' : ""}<sheets>${sheets
        .map(
          ([name], index) =>
            `<sheet name="${name}" sheetId="${index + 1}" r:id="rId${index + 1}"/>`,
        )
        .join("")}</sheets></workbook>`,
    },
    {
      name: "xl/_rels/workbook.xml.rels",
      content: `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${related.join("")}</Relationships>`,
    },
    ...sheets.map(([, xml], index) => ({
      name: `xl/worksheets/sheet${index + 1}.xml`,
      content: xml,
    })),
  ];
  if (parts.sharedStrings !== undefined) {
    written.push({
      name: "xl/sharedStrings.xml",
      content: parts.sharedStrings,
    });
  }
  if (parts.styles !== undefined) {
    written.push({ name: "xl/styles.xml", content: parts.styles });
  }
  const replaced = new Map(
    (parts.entries ?? []).map((entry) => [entry.name, entry]),
  );
  return [
    ...written.map((entry) => replaced.get(entry.name) ?? entry),
    ...(parts.entries ?? []).filter(
      (entry) => !written.some(({ name }) => name === entry.name),
    ),
  ];
}

export const workbookArchive = (parts: WorkbookParts = {}) =>
  zipArchive(workbookEntries(parts));
