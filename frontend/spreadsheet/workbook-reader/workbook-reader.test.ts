import { describe, expect, it } from "vitest";
import { CellError, type CellValue } from "./cell-value";
import { readOutcome, ReadRefusal } from "./read-refusal";
import {
  sheetXml,
  workbookArchive,
  workbookEntries,
} from "./testing/workbook-archive";
import { zipArchive, type TestZipEntry } from "./testing/zip-writer";
import { WorkbookReader, type ReadBounds } from "./workbook-reader";

// Small bounds stand in for the real ones: a part may unpack to 10 kB, a sheet hold 5 rows with a
// value, a workbook hold 3 shared strings and a sheet's first row 4 cells.
const BOUNDS: ReadBounds = {
  fileBytes: 20_000,
  partBytes: 10_000,
  rows: 5,
  texts: 3,
  headerCells: 4,
};

const NOT_WORKBOOK = ReadRefusal.notWorkbook().message;
const FILE_TOO_LARGE = ReadRefusal.fileTooLarge(BOUNDS.fileBytes).message;
const PART_TOO_LARGE = ReadRefusal.partTooLarge(BOUNDS.partBytes).message;
const TOO_MANY_ROWS = ReadRefusal.tooManyRows(BOUNDS.rows).message;
const TOO_MANY_TEXTS = ReadRefusal.tooManyTexts(BOUNDS.texts).message;
const TOO_MANY_HEADER_CELLS = ReadRefusal.tooManyHeaderCells(
  BOUNDS.headerCells,
).message;

/** A sheet whose first row holds `count` numbers. */
const wideHeader = (count: number) =>
  withSheet({
    content: sheetXml(
      `<row r="1">${Array.from({ length: count }, () => "<c><v>1</v></c>").join("")}</row>`,
    ),
  });

const rows = (count: number) =>
  Array.from(
    { length: count },
    (_, index) =>
      `<row r="${index + 1}"><c r="A${index + 1}"><v>${index}</v></c></row>`,
  ).join("");

/** Bytes that no inflater takes: read as deflate data, they fail at once. */
const GARBAGE = new Uint8Array([0xff, 0xff, 0xff, 0xff, 0xff, 0xff]);

const SHEET = "xl/worksheets/sheet1.xml";

/** A workbook whose sheet part is replaced by `entry` (named for it). */
const withSheet = (entry: Omit<TestZipEntry, "name">) =>
  workbookArchive({ entries: [{ name: SHEET, ...entry }] });

/** What reading the workbook and then its sheet "Data" comes to: its last row or a refusal. */
async function readData(bytes: Uint8Array<ArrayBuffer>) {
  const outcome = await readOutcome(async () => {
    const reader = await WorkbookReader.open(bytes, BOUNDS);
    return (await reader.sheet("Data"))?.lastRow;
  });
  return "refusal" in outcome ? outcome.refusal : outcome.value;
}

describe("a hostile or broken file", () => {
  const text = new TextEncoder().encode("Title;Date;Amount\n");
  const whole = workbookArchive({ sheets: [["Data", sheetXml(rows(3))]] });

  it.each<[string, Uint8Array<ArrayBuffer>, string | number]>([
    ["a readable workbook", whole, 3],
    ["a text file", text, NOT_WORKBOOK],
    ["an empty file", new Uint8Array(0), NOT_WORKBOOK],
    ["a workbook cut in half", whole.slice(0, whole.length >> 1), NOT_WORKBOOK],
    [
      "a workbook larger than the file bound",
      workbookArchive({
        entries: [
          {
            name: "xl/media/image1.png",
            method: 0,
            content: "x".repeat(20_000),
          },
        ],
      }),
      FILE_TOO_LARGE,
    ],
    [
      "an encrypted entry",
      withSheet({ content: sheetXml(rows(3)), flags: 1 }),
      NOT_WORKBOOK,
    ],
    [
      "an entry marked as zip64",
      withSheet({ content: sheetXml(rows(3)), declaredSize: 0xffffffff }),
      NOT_WORKBOOK,
    ],
    [
      "a sheet compressed by a method other than deflate",
      withSheet({ content: sheetXml(rows(3)), method: 12 }),
      NOT_WORKBOOK,
    ],
    [
      "a sheet whose deflate data is broken",
      withSheet({ raw: GARBAGE, declaredSize: 100 }),
      NOT_WORKBOOK,
    ],
    // Refused on what it declares: its data, which no inflater takes, is never inflated.
    [
      "a sheet that declares more than the part bound",
      withSheet({ raw: GARBAGE, declaredSize: 1_500_000_000 }),
      PART_TOO_LARGE,
    ],
    [
      "a sheet that declares less than it unpacks to",
      withSheet({
        content: sheetXml(rows(3), " ".repeat(50_000)),
        declaredSize: 100,
      }),
      PART_TOO_LARGE,
    ],
    [
      "a stored sheet larger than the part bound",
      withSheet({
        content: sheetXml(rows(3), " ".repeat(12_000)),
        method: 0,
        declaredSize: 100,
      }),
      PART_TOO_LARGE,
    ],
    [
      "shared strings that declare more than the part bound",
      workbookArchive({
        sheets: [["Data", sheetXml(rows(3))]],
        sharedStrings: "",
        entries: [
          {
            name: "xl/sharedStrings.xml",
            raw: GARBAGE,
            declaredSize: 1_500_000_000,
          },
        ],
      }),
      PART_TOO_LARGE,
    ],
    [
      "shared strings that reach the bound",
      workbookArchive({
        sheets: [["Data", sheetXml(rows(3))]],
        sharedStrings: `<sst>${"<si><t>a</t></si>".repeat(3)}</sst>`,
      }),
      3,
    ],
    // Refused on the fourth: the broken end after it is never read.
    [
      "shared strings past the bound",
      workbookArchive({
        sheets: [["Data", sheetXml(rows(3))]],
        sharedStrings: `<sst>${"<si><t>a</t></si>".repeat(4)}<si`,
      }),
      TOO_MANY_TEXTS,
    ],
    // Never needed, so never inflated: it would be refused either way if it were.
    [
      "a theme that declares 1.5 GB",
      workbookArchive({
        sheets: [["Data", sheetXml(rows(3))]],
        entries: [
          {
            name: "xl/theme/theme1.xml",
            raw: GARBAGE,
            declaredSize: 1_500_000_000,
          },
        ],
      }),
      3,
    ],
    [
      "another sheet that declares 1.5 GB",
      workbookArchive({
        sheets: [
          ["Data", sheetXml(rows(3))],
          ["Other", ""],
        ],
        entries: [
          {
            name: "xl/worksheets/sheet2.xml",
            raw: GARBAGE,
            declaredSize: 1_500_000_000,
          },
        ],
      }),
      3,
    ],
    [
      "a sheet that reaches row 5",
      withSheet({ content: sheetXml(rows(5)) }),
      5,
    ],
    // Refused on reaching row 6: the rows out of order after it are never read.
    [
      "a sheet that goes on past row 5",
      withSheet({ content: sheetXml(`${rows(6)}<row r="2"/>`) }),
      TOO_MANY_ROWS,
    ],
    [
      "a sheet of 5 rows whose empty last row is the format's last",
      withSheet({
        content: sheetXml(
          `${rows(5)}<row r="1048576" ht="20" customHeight="1"/>`,
        ),
      }),
      1_048_576,
    ],
    [
      "a sheet of 6 rows with a value, far apart",
      withSheet({
        content: sheetXml(
          [1, 10, 1000, 100_000, 500_000, 1_000_000]
            .map((row) => `<row r="${row}"><c r="A${row}"><v>1</v></c></row>`)
            .join(""),
        ),
      }),
      TOO_MANY_ROWS,
    ],
    [
      "a sheet of 2 rows with a merged range down to the format's last row",
      withSheet({
        content: sheetXml(
          rows(2),
          '<mergeCells><mergeCell ref="D2:D1048576"/></mergeCells>',
        ),
      }),
      1_048_576,
    ],
    [
      "a row past the format's last row",
      withSheet({ content: sheetXml('<row r="1048577"/>') }),
      NOT_WORKBOOK,
    ],
    [
      "a merged range past the format's last row",
      withSheet({
        content: sheetXml(
          rows(2),
          '<mergeCells><mergeCell ref="A2:A1048577"/></mergeCells>',
        ),
      }),
      NOT_WORKBOOK,
    ],
    ["a first row of 4 cells", wideHeader(4), 1],
    ["a first row of 5 cells", wideHeader(5), TOO_MANY_HEADER_CELLS],
    [
      "a first row whose merged range spans 5 cells",
      withSheet({
        content: sheetXml(
          '<row r="1"><c r="A1"><v>1</v></c></row>',
          '<mergeCells><mergeCell ref="A1:E1"/></mergeCells>',
        ),
      }),
      TOO_MANY_HEADER_CELLS,
    ],
    [
      "rows out of order",
      withSheet({ content: sheetXml('<row r="2"/><row r="1"/>') }),
      NOT_WORKBOOK,
    ],
    [
      "a cell past the last column",
      withSheet({
        content: sheetXml('<row r="1"><c r="XFE1"><v>1</v></c></row>'),
      }),
      NOT_WORKBOOK,
    ],
    [
      "a sheet whose XML ends inside a tag",
      withSheet({ content: '<worksheet><sheetData><row r="1"' }),
      NOT_WORKBOOK,
    ],
    [
      "a workbook without its workbook part",
      zipArchive(
        workbookEntries({}).filter(({ name }) => name !== "xl/workbook.xml"),
      ),
      NOT_WORKBOOK,
    ],
    [
      "a workbook without its sheet's part",
      zipArchive(workbookEntries({}).filter(({ name }) => name !== SHEET)),
      NOT_WORKBOOK,
    ],
  ])("%s", async (_, bytes, expected) => {
    expect(await readData(bytes)).toBe(expected);
  });
});

/** Every row of the sheet that holds a value, with the cells of `columns`. */
async function rowsOf(
  bytes: Uint8Array<ArrayBuffer>,
  columns: number[],
  bounds: ReadBounds = { ...BOUNDS, rows: 10 },
) {
  const reader = await WorkbookReader.open(bytes, bounds);
  const sheet = await reader.sheet("Data");
  const read: [number, ...CellValue[]][] = [];
  sheet?.eachRow(columns, (number, cell) =>
    read.push([number, ...columns.map(cell)]),
  );
  return { sheet, read };
}

describe("cell values", () => {
  const STRINGS = `<sst xmlns="urn:x"><si><t>Tea</t></si><si><r><rPr><b/></rPr><t>Bre</t></r><r><t xml:space="preserve">ad </t></r><rPh sb="0" eb="1"><t>ぱん</t></rPh></si><si><t>a &amp; b &#x1F4B6;</t></si></sst>`;
  // Cell formats: 0 General, 1 the built-in mm-dd-yy, 2 to 5 the workbook's own.
  const STYLES = `<styleSheet xmlns="urn:x"><numFmts count="4"><numFmt numFmtId="164" formatCode="yyyy-mm-dd hh:mm"/><numFmt numFmtId="165" formatCode="[Red]0.00"/><numFmt numFmtId="166" formatCode="&quot;d&quot;0"/><numFmt numFmtId="167" formatCode="[$-409]d-mmm"/></numFmts><cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs><cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="167"/></cellXfs><dxfs count="1"><dxf><numFmt numFmtId="165" formatCode="yyyy"/></dxf></dxfs></styleSheet>`;
  const march15 = new Date(Date.UTC(2024, 2, 15));

  it.each<[string, string, CellValue]>([
    ["a shared string", '<c t="s"><v>0</v></c>', "Tea"],
    [
      "rich text, without its phonetic guide",
      '<c t="s"><v>1</v></c>',
      "Bread ",
    ],
    ["references in a shared string", '<c t="s"><v>2</v></c>', "a & b 💶"],
    [
      "an inline string in runs",
      '<c t="inlineStr"><is><r><t>Mi</t></r><r><t>lk</t></r></is></c>',
      "Milk",
    ],
    ["a number", "<c><v>-12.5</v></c>", -12.5],
    [
      "a number in a built-in date format",
      '<c s="1"><v>45366</v></c>',
      march15,
    ],
    [
      "a number in the workbook's own date format",
      '<c s="2"><v>45366.75</v></c>',
      new Date(Date.UTC(2024, 2, 15, 18)),
    ],
    ["a date format in a language", '<c s="5"><v>45366</v></c>', march15],
    ["a colour in brackets", '<c s="3"><v>45366</v></c>', 45366],
    ["a letter in quotes", '<c s="4"><v>45366</v></c>', 45366],
    ["a logical value", '<c t="b"><v>1</v></c>', true],
    ["an error value", '<c t="e"><v>#DIV/0!</v></c>', new CellError("#DIV/0!")],
    ["a formula's number", "<c><f>1+1</f><v>2</v></c>", 2],
    [
      "a formula's date",
      '<c s="1"><f>DATE(2024,3,15)</f><v>45366</v></c>',
      march15,
    ],
    ["a formula's text", '<c t="str"><f>UPPER("tea")</f><v>TEA</v></c>', "TEA"],
    ["a formula's logical value", '<c t="b"><f>1=1</f><v>1</v></c>', true],
    ["a formula without its result", "<c><f>1+1</f></c>", new CellError("")],
    [
      "a formula whose result is an error",
      '<c t="e"><f>1/0</f><v>#DIV/0!</v></c>',
      new CellError("#DIV/0!"),
    ],
    ["a shared formula", '<c><f t="shared" si="0"/><v>7</v></c>', 7],
    ["a date cell", '<c t="d"><v>2024-03-15T00:00:00Z</v></c>', march15],
    ["a number that is no number", "<c><v>0x10</v></c>", NaN],
  ])("%s", async (_, cell, expected) => {
    const { read } = await rowsOf(
      workbookArchive({
        sheets: [
          [
            "Data",
            sheetXml(`<row r="2">${cell.replace("<c", '<c r="B2"')}</row>`),
          ],
        ],
        sharedStrings: STRINGS,
        styles: STYLES,
      }),
      [2],
    );
    expect(read).toEqual([[2, expected]]);
  });

  it("counts days from 1904 when the workbook says so", async () => {
    const { read } = await rowsOf(
      workbookArchive({
        sheets: [
          [
            "Data",
            sheetXml('<row r="1"><c r="A1" s="1"><v>43904</v></c></row>'),
          ],
        ],
        styles: STYLES,
        date1904: true,
      }),
      [1],
    );
    expect(read).toEqual([[1, march15]]);
  });

  it("reads elements and attributes under any namespace prefix", async () => {
    const prefixed = `<x:worksheet xmlns:x="urn:x"><x:sheetData><x:row x:r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>`;
    const { read } = await rowsOf(
      workbookArchive({ sheets: [["Data", prefixed]], sharedStrings: STRINGS }),
      [1],
    );
    expect(read).toEqual([[1, "Tea"]]);
  });
});

describe("texts as their writers escape them", () => {
  const roomy = { ...BOUNDS, partBytes: 100_000, texts: 10 };
  const STRINGS = [
    "<t>Refund_x000D_\nref 123</t>",
    "<t>_x005F_x000D_ is how a text writes _x000D_</t>",
    "<r><t>Re</t></r><r><t>fund_x000d_</t></r><rPh><t>_x0041_</t></rPh>",
    "<r><t>_x00</t></r><r><t>0D_</t></r>",
    "<t>a\r\nb\rc_x000D_d&#13;e</t>",
    "<t>a_x001B_b_x0000_c_xD800_d_xD83D__xDE00_</t>",
  ];
  const sharedStrings = `<sst>${STRINGS.map((item) => `<si>${item}</si>`).join("")}</sst>`;

  it.each<[string, string, CellValue]>([
    [
      "a shared string's line break as Excel writes it",
      '<c t="s"><v>0</v></c>',
      "Refund\r\nref 123",
    ],
    [
      "an escaped underscore",
      '<c t="s"><v>1</v></c>',
      "_x000D_ is how a text writes \r",
    ],
    [
      "rich-text runs, each decoded, without the phonetic guide",
      '<c t="s"><v>2</v></c>',
      "Refund\r",
    ],
    [
      "an escape cut between two runs, as two texts",
      '<c t="s"><v>3</v></c>',
      "_x000D_",
    ],
    [
      "line ends as XML gives them, and carriage returns written as such",
      '<c t="s"><v>4</v></c>',
      "a\nb\nc\rd\re",
    ],
    [
      "control characters, and what no text may hold replaced",
      '<c t="s"><v>5</v></c>',
      "a\u001bb\uFFFDc\uFFFDd😀",
    ],
    [
      "an inline string in runs",
      '<c t="inlineStr"><is><r><t>Refund_x000D_</t></r><r><t>\nref</t></r></is></c>',
      "Refund\r\nref",
    ],
    [
      "a formula's text",
      '<c t="str"><f>A1</f><v>Refund_x000D_\r\nref</v></c>',
      "Refund\r\nref",
    ],
    [
      "an error value as written",
      '<c t="e"><v>#N/A_x000D_</v></c>',
      new CellError("#N/A_x000D_"),
    ],
  ])("%s", async (_, cell, expected) => {
    const { read } = await rowsOf(
      workbookArchive({
        sheets: [["Data", sheetXml(`<row r="1">${cell}</row>`)]],
        sharedStrings,
      }),
      [1],
      roomy,
    );
    expect(read).toEqual([[1, expected]]);
  });

  it("keeps a sheet's name as the workbook lists it", async () => {
    const reader = await WorkbookReader.open(
      workbookArchive({ sheets: [["Q_x0031_", sheetXml("")]] }),
      BOUNDS,
    );
    expect(reader.sheetNames).toEqual(["Q_x0031_"]);
  });

  it.each([
    ["as long as a text may be", 10_000],
    ["one character longer", 10_001],
  ])(
    "reads a text of escapes whole when it decodes to a text %s",
    async (_, length) => {
      const { read } = await rowsOf(
        workbookArchive({
          sheets: [
            [
              "Data",
              sheetXml(
                `<row r="1"><c t="inlineStr"><is><t>${"_x000D_".repeat(length)}</t></is></c></row>`,
              ),
            ],
          ],
        }),
        [1],
        roomy,
      );
      expect(read).toEqual([[1, "\r".repeat(length)]]);
    },
  );
});

describe("part names in another letter case", () => {
  const entries = workbookEntries({
    sheets: [
      [
        "Data",
        sheetXml(
          '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>45366</v></c></row>',
        ),
      ],
    ],
    sharedStrings: "<sst><si><t>Tea</t></si></sst>",
    styles:
      '<styleSheet><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>',
  });

  it.each<[string, (name: string) => string]>([
    ["the shared strings", (name) => name.replace("shared", "Shared")],
    ["the styles", (name) => name.replace("styles", "Styles")],
    [
      "the sheet",
      (name) => name.replace("worksheets/sheet", "Worksheets/Sheet"),
    ],
    [
      "the workbook's relationships",
      (name) => name.replace("_rels/workbook", "_rels/Workbook"),
    ],
    ["every part", (name) => name.toUpperCase()],
  ])("finds %s", async (_, rename) => {
    const { read } = await rowsOf(
      zipArchive(
        entries.map((entry) => ({ ...entry, name: rename(entry.name) })),
      ),
      [1, 2],
    );
    expect(read).toEqual([[1, "Tea", new Date(Date.UTC(2024, 2, 15))]]);
  });
});

describe("rows, the last row and merged ranges", () => {
  it("skips rows without a value of their own, counts every row the file records, and reads merged cells as their first", async () => {
    const data = sheetXml(
      [
        '<row r="1"><c r="A1" t="inlineStr"><is><t>Title</t></is></c><c r="C1" t="inlineStr"><is><t>Amount</t></is></c></row>',
        '<row r="2"><c r="A2"><v>1</v></c><c r="B2"><v>2</v></c><c r="C2"><v>3</v></c></row>',
        // Only formatting: no value.
        '<row r="3"><c r="A3" s="1"/></row>',
        '<row r="4"><c r="B4"><v>4</v></c><c r="C4"><v>99</v></c></row>',
        '<row r="8" ht="30" customHeight="1"/>',
      ].join(""),
      '<mergeCells count="3"><mergeCell ref="A1:B1"/><mergeCell ref="B4:C5"/><mergeCell ref="D6:D6"/></mergeCells>',
    );
    const { sheet, read } = await rowsOf(
      workbookArchive({ sheets: [["Data", data]] }),
      [1, 2, 3],
    );
    expect(sheet?.lastRow).toBe(8);
    expect(sheet?.header).toEqual([
      { column: 1, value: "Title" },
      { column: 2, value: "Title" },
      { column: 3, value: "Amount" },
    ]);
    expect(read).toEqual([
      [1, "Title", "Title", "Amount"],
      [2, 1, 2, 3],
      // Row 5 holds nothing but the fill of B4:C5.
      [4, null, 4, 4],
    ]);
  });

  it("counts the last row of a merged range below the file's last row, yet reads no row that holds only its fill", async () => {
    const { sheet, read } = await rowsOf(
      workbookArchive({
        sheets: [
          [
            "Data",
            sheetXml(
              '<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>5</v></c></row><row r="3"><c r="B3"><v>7</v></c></row>',
              '<mergeCells><mergeCell ref="A2:A5"/></mergeCells>',
            ),
          ],
        ],
      }),
      [1, 2],
    );
    expect(sheet?.lastRow).toBe(5);
    expect(read).toEqual([
      [1, 1, null],
      [2, 5, null],
      [3, 5, 7],
    ]);
  });
});

describe("a workbook beyond what any writer makes", () => {
  const roomy = { ...BOUNDS, fileBytes: 2_000_000, partBytes: 2_000_000 };

  it("reads a sheet nested 100,000 elements deep", async () => {
    const deep = `${"<x>".repeat(100_000)}${"</x>".repeat(100_000)}`;
    const reader = await WorkbookReader.open(
      withSheet({ content: sheetXml(deep + rows(3)) }),
      roomy,
    );
    expect((await reader.sheet("Data"))?.lastRow).toBe(3);
  });

  it("lists each sheet's part once, however often the list of sheets names it", async () => {
    const names = Array.from(
      { length: 1000 },
      (_, index) => `<sheet name="S${index}" r:id="rId1"/>`,
    );
    const bytes = workbookArchive({
      entries: [
        {
          name: "xl/workbook.xml",
          content: `<workbook xmlns:r="urn:r"><sheets>${names.join("")}</sheets></workbook>`,
        },
      ],
    });
    expect((await WorkbookReader.open(bytes, roomy)).sheetNames).toEqual([
      "S0",
    ]);
  });
});
