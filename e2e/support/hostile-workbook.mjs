// Workbooks that are small on disk and huge once unpacked, written by the test itself: the sheet's
// XML is deflated as it is made, a piece at a time, so neither the test nor the disk ever holds it.
import { writeFileSync } from "node:fs";
import { createDeflateRaw, crc32 } from "node:zlib";

const MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

const PARTS = {
  "[Content_Types].xml": `<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>`,
  "_rels/.rels": `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${RELATIONSHIPS}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
  "xl/workbook.xml": `<workbook xmlns="${MAIN}" xmlns:r="${RELATIONSHIPS}"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>`,
  "xl/_rels/workbook.xml.rels": `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${RELATIONSHIPS}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>`,
};

const HEADER_ROW = `<row r="1"><c r="A1" t="inlineStr"><is><t>Title</t></is></c><c r="B1" t="inlineStr"><is><t>Date</t></is></c><c r="C1" t="inlineStr"><is><t>Amount</t></is></c></row>`;

/**
 * The deflated XML of a sheet holding a header row and `spaces` blanks before its end, with the
 * unpacked size and checksum; made in pieces of 64 MiB.
 */
export async function deflatedSpacesSheet(spaces) {
  const head = Buffer.from(`<worksheet xmlns="${MAIN}"><sheetData>${HEADER_ROW}`);
  const tail = Buffer.from("</sheetData></worksheet>");
  const deflate = createDeflateRaw({ level: 9 });
  const out = [];
  deflate.on("data", (chunk) => out.push(chunk));
  const ended = new Promise((done, fail) => deflate.on("end", done).on("error", fail));
  const write = (bytes) => new Promise((done) => (deflate.write(bytes) ? done() : deflate.once("drain", done)));

  let crc = crc32(head);
  await write(head);
  const blanks = Buffer.alloc(64 * 1024 * 1024, " ");
  for (let left = spaces; left > 0; left -= blanks.length) {
    const piece = left >= blanks.length ? blanks : blanks.subarray(0, left);
    crc = crc32(piece, crc);
    await write(piece);
  }
  crc = crc32(tail, crc);
  deflate.end(tail);
  await ended;
  return { data: Buffer.concat(out), size: head.length + spaces + tail.length, crc };
}

/** A little-endian record of `length` bytes with the fields given as [offset, size in bytes, value]. */
function record(length, fields) {
  const bytes = Buffer.alloc(length);
  for (const [at, size, value] of fields) {
    if (size === 2) bytes.writeUInt16LE(value, at);
    else bytes.writeUInt32LE(value, at);
  }
  return bytes;
}

/**
 * Writes a workbook whose sheet "Data" is `sheet` (from `deflatedSpacesSheet`); the central
 * directory and the local header declare `declaredSize` as the sheet's unpacked size.
 */
export function writeHostileWorkbook(path, sheet, declaredSize = sheet.size) {
  const entries = [
    ...Object.entries(PARTS).map(([name, text]) => {
      const bytes = Buffer.from(text);
      return { name, data: bytes, method: 0, size: bytes.length, crc: crc32(bytes) };
    }),
    { name: "xl/worksheets/sheet1.xml", data: sheet.data, method: 8, size: declaredSize, crc: sheet.crc },
  ];
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const entry of entries) {
    const name = Buffer.from(entry.name);
    const { method, crc, size } = entry;
    const compressed = entry.data.length;
    const local = record(30, [
      [0, 4, 0x04034b50], [4, 2, 20], [8, 2, method], [14, 4, crc], [18, 4, compressed], [22, 4, size], [26, 2, name.length],
    ]);
    const central = record(46, [
      [0, 4, 0x02014b50], [4, 2, 20], [6, 2, 20], [10, 2, method], [16, 4, crc], [20, 4, compressed], [24, 4, size],
      [28, 2, name.length], [42, 4, offset],
    ]);
    locals.push(local, name, entry.data);
    centrals.push(central, name);
    offset += local.length + name.length + entry.data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = record(22, [[0, 4, 0x06054b50], [8, 2, entries.length], [10, 2, entries.length], [12, 4, directory.length], [16, 4, offset]]);
  writeFileSync(path, Buffer.concat([...locals, directory, end]));
}
