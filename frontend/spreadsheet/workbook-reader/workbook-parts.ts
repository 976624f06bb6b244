// The small parts of a workbook that say how to read its sheets: the list of sheets, the
// relationships that name their parts, the cell formats that show dates and the shared strings.
import { isDateFormat } from "./date-formats";
import { appendKept, appendWritten } from "./kept-text";
import { ReadRefusal } from "./read-refusal";
import { TextTable } from "./text-table";
import { decodeEscapes } from "./text-escapes";
import { scanXml } from "./xml-scanner";

type Pieces = AsyncIterable<string>;

export interface WorkbookSheet {
  name: string;
  /** The id of the relationship that names the sheet's part. */
  relationship: string;
}

export interface WorkbookList {
  sheets: WorkbookSheet[];
  /** Serial day numbers count from 1904 instead of 1900. */
  date1904: boolean;
}

/** The sheets listed by xl/workbook.xml, in workbook order, and its date system. */
export async function readWorkbookList(pieces: Pieces): Promise<WorkbookList> {
  const list: WorkbookList = { sheets: [], date1904: false };
  await scanXml(pieces, {
    open(name, attributes) {
      const sheetName = name === "sheet" ? attributes.get("name") : undefined;
      if (sheetName !== undefined) {
        list.sheets.push({
          name: sheetName,
          relationship: attributes.get("id") ?? "",
        });
      } else if (name === "workbookPr") {
        list.date1904 = ["1", "true"].includes(
          attributes.get("date1904") ?? "",
        );
      }
    },
    close() {},
    text() {},
  });
  return list;
}

export interface Relationship {
  /** The relationship's type, such as ".../relationships/worksheet". */
  type: string;
  /** The path of the part it names within the archive. */
  part: string;
}

/** The path a relationship's target names, for targets relative to `folder` or absolute. */
export function resolveTarget(folder: string, target: string): string {
  const segments = target.startsWith("/")
    ? []
    : folder.split("/").filter((segment) => segment !== "");
  for (const segment of target.split("/")) {
    if (segment === "..") segments.pop();
    else if (segment !== "" && segment !== ".") segments.push(segment);
  }
  return segments.join("/");
}

/** The relationships of a part whose folder is `folder` (such as "xl"), by id. */
export async function readRelationships(
  pieces: Pieces,
  folder: string,
): Promise<Map<string, Relationship>> {
  const relationships = new Map<string, Relationship>();
  await scanXml(pieces, {
    open(name, attributes) {
      if (name !== "Relationship") return;
      const id = attributes.get("Id");
      const target = attributes.get("Target");
      if (
        id === undefined ||
        target === undefined ||
        attributes.get("TargetMode") === "External"
      ) {
        return;
      }
      relationships.set(id, {
        type: attributes.get("Type") ?? "",
        part: resolveTarget(folder, target),
      });
    },
    close() {},
    text() {},
  });
  return relationships;
}

/** For each cell format of xl/styles.xml (a cell's `s`), whether it shows dates. */
export async function readDateStyles(pieces: Pieces): Promise<boolean[]> {
  const codes = new Map<number, string>();
  const formats: number[] = [];
  let within = "";
  await scanXml(pieces, {
    open(name, attributes) {
      if (name === "numFmts" || name === "cellXfs") within = name;
      else if (name === "numFmt" && within === "numFmts") {
        codes.set(
          Number(attributes.get("numFmtId")),
          attributes.get("formatCode") ?? "",
        );
      } else if (name === "xf" && within === "cellXfs") {
        formats.push(Number(attributes.get("numFmtId") ?? 0));
      }
    },
    close(name) {
      if (name === within) within = "";
    },
    text() {},
  });
  return formats.map((id) => isDateFormat(id, codes));
}

/**
 * The plain text of each item of xl/sharedStrings.xml: its text, or its rich-text runs joined,
 * each with its escapes decoded, without the phonetic guides of East Asian text. Refuses the part
 * as soon as it holds more than `maxTexts` items.
 */
export async function readSharedStrings(
  pieces: Pieces,
  maxTexts: number,
): Promise<TextTable> {
  const strings = new TextTable();
  let text = "";
  /** The text of the run being read, as written; undefined outside a run of the item's text. */
  let run: string | undefined;
  let phonetic = 0;
  await scanXml(pieces, {
    open(name) {
      if (name === "si") text = "";
      else if (name === "t" && phonetic === 0) run = "";
      else if (name === "rPh") phonetic += 1;
    },
    close(name) {
      if (name === "t" && run !== undefined) {
        text = appendKept(text, decodeEscapes(run));
        run = undefined;
      } else if (name === "rPh") phonetic -= 1;
      else if (name === "si") {
        if (strings.length === maxTexts) {
          throw ReadRefusal.tooManyTexts(maxTexts);
        }
        strings.push(text);
      }
    },
    text(piece) {
      if (run !== undefined) run = appendWritten(run, piece);
    },
  });
  return strings;
}
