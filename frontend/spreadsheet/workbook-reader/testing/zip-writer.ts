// Test support: a zip writer whose entries can lie. Each entry has chosen bytes, a method and a
// declared size, so tests build the hostile archives they need in a few lines.
import { crc32, deflateRawSync } from "node:zlib";

export interface TestZipEntry {
  name: string;
  /** The entry's content, before compression. */
  content?: string | Uint8Array;
  /** 8 (deflate, the default) or 0 (stored); any other number is written as it is. */
  method?: number;
  /** The compressed bytes as they are to be stored, instead of compressing `content`. */
  raw?: Uint8Array;
  /** The uncompressed size the headers declare; the true size unless given. */
  declaredSize?: number;
  /** The general-purpose flags (bit 0: encrypted). */
  flags?: number;
}

const bytesOf = (content: string | Uint8Array = "") =>
  typeof content === "string" ? new TextEncoder().encode(content) : content;

/** A header of `length` bytes with the fields given as [offset, size in bytes, value]. */
function record(length: number, fields: [number, 2 | 4, number][]): Buffer {
  const bytes = Buffer.alloc(length);
  for (const [at, size, value] of fields) {
    if (size === 2) bytes.writeUInt16LE(value, at);
    else bytes.writeUInt32LE(value, at);
  }
  return bytes;
}

/** The bytes of a zip archive holding the entries, in order. */
export function zipArchive(entries: TestZipEntry[]): Uint8Array<ArrayBuffer> {
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  for (const entry of entries) {
    const content = bytesOf(entry.content);
    const method = entry.method ?? 8;
    const stored =
      entry.raw ?? (method === 8 ? deflateRawSync(content) : content);
    const name = Buffer.from(entry.name);
    const fields = {
      flags: entry.flags ?? 0,
      method,
      crc: crc32(content),
      compressed: stored.length,
      size: entry.declaredSize ?? content.length,
    };
    const local = record(30, [
      [0, 4, 0x04034b50],
      [4, 2, 20],
      [6, 2, fields.flags],
      [8, 2, fields.method],
      [14, 4, fields.crc],
      [18, 4, fields.compressed],
      [22, 4, fields.size],
      [26, 2, name.length],
    ]);
    const central = record(46, [
      [0, 4, 0x02014b50],
      [4, 2, 20],
      [6, 2, 20],
      [8, 2, fields.flags],
      [10, 2, fields.method],
      [16, 4, fields.crc],
      [20, 4, fields.compressed],
      [24, 4, fields.size],
      [28, 2, name.length],
      [42, 4, offset],
    ]);
    locals.push(local, name, Buffer.from(stored));
    centrals.push(central, name);
    offset += local.length + name.length + stored.length;
  }
  const directory = Buffer.concat(centrals);
  const end = record(22, [
    [0, 4, 0x06054b50],
    [8, 2, entries.length],
    [10, 2, entries.length],
    [12, 4, directory.length],
    [16, 4, offset],
  ]);
  return new Uint8Array(Buffer.concat([...locals, directory, end]));
}

/** Raw deflate of `content`, for entries whose stored bytes are given as they are. */
export const deflated = (content: string | Uint8Array) =>
  new Uint8Array(deflateRawSync(bytesOf(content)));
