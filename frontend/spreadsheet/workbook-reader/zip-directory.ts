// The central directory of a zip archive: which entries it holds, where their data starts and
// what sizes they declare. Only what the workbook reader needs: stored and deflated entries of an
// archive on one disk, without encryption and without the zip64 extensions.
import { ReadRefusal } from "./read-refusal";

export interface ZipEntry {
  name: string;
  /** 0 stored, 8 deflated. */
  method: number;
  /** The stored bytes' size, as the central directory declares it. */
  compressedSize: number;
  /** The size once inflated, as declared; an inflation counts for itself whatever this says. */
  declaredSize: number;
  /** Where the entry's local header starts. */
  headerOffset: number;
}

const END_SIGNATURE = 0x06054b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const END_LENGTH = 22;
const CENTRAL_LENGTH = 46;
const LOCAL_LENGTH = 30;
/** The end record may be followed by a comment of at most this many bytes. */
const MAX_COMMENT = 0xffff;
/** A zip64 archive or entry marks its 32-bit fields with this. */
const ZIP64_MARK = 0xffffffff;

const unreadable = () => ReadRefusal.notWorkbook();

function view(bytes: Uint8Array) {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

/** Where the end-of-central-directory record starts, searched from the end. */
function endRecordAt(data: DataView): number {
  const lowest = Math.max(0, data.byteLength - END_LENGTH - MAX_COMMENT);
  for (let at = data.byteLength - END_LENGTH; at >= lowest; at -= 1) {
    if (data.getUint32(at, true) === END_SIGNATURE) return at;
  }
  throw unreadable();
}

/** A part name as packages compare them: without regard to ASCII letter case. */
const foldCase = (name: string) =>
  name.replace(/[A-Z]+/g, (letters) => letters.toLowerCase());

/**
 * The entries of an archive, found by part name without regard to ASCII letter case: a workbook's
 * relationships may name "xl/sharedStrings.xml" while the archive stores "xl/SharedStrings.xml".
 */
export class ZipDirectory {
  private readonly entries = new Map<string, ZipEntry>();

  /** Adds an entry; of two entries whose names differ at most in case, the first counts. */
  add(entry: ZipEntry): void {
    const key = foldCase(entry.name);
    if (!this.entries.has(key)) this.entries.set(key, entry);
  }

  find(part: string): ZipEntry | undefined {
    return this.entries.get(foldCase(part));
  }
}

/** The entries of the archive; refuses what is not a zip archive this reader takes. */
export function readZipDirectory(bytes: Uint8Array): ZipDirectory {
  const data = view(bytes);
  const end = endRecordAt(data);
  const count = data.getUint16(end + 10, true);
  const directorySize = data.getUint32(end + 12, true);
  const directoryOffset = data.getUint32(end + 16, true);
  if (
    data.getUint16(end + 4, true) !== 0 || // split over several disks
    directoryOffset === ZIP64_MARK ||
    directoryOffset + directorySize > end
  ) {
    throw unreadable();
  }
  const entries = new ZipDirectory();
  const names = new TextDecoder();
  let at = directoryOffset;
  for (let index = 0; index < count; index += 1) {
    if (
      at + CENTRAL_LENGTH > end ||
      data.getUint32(at, true) !== CENTRAL_SIGNATURE
    ) {
      throw unreadable();
    }
    const flags = data.getUint16(at + 8, true);
    const nameLength = data.getUint16(at + 28, true);
    const extraLength = data.getUint16(at + 30, true);
    const commentLength = data.getUint16(at + 32, true);
    const entry: ZipEntry = {
      name: names.decode(
        bytes.subarray(at + CENTRAL_LENGTH, at + CENTRAL_LENGTH + nameLength),
      ),
      method: data.getUint16(at + 10, true),
      compressedSize: data.getUint32(at + 20, true),
      declaredSize: data.getUint32(at + 24, true),
      headerOffset: data.getUint32(at + 42, true),
    };
    // Bit 0: encrypted; the archive's other flags say nothing this reader needs.
    if (flags & 1) throw unreadable();
    if (
      [entry.compressedSize, entry.declaredSize, entry.headerOffset].includes(
        ZIP64_MARK,
      )
    ) {
      throw unreadable();
    }
    entries.add(entry);
    at += CENTRAL_LENGTH + nameLength + extraLength + commentLength;
  }
  return entries;
}

/** The entry's stored bytes, as its local header and the central directory place them. */
export function storedBytes(
  bytes: Uint8Array<ArrayBuffer>,
  entry: ZipEntry,
): Uint8Array<ArrayBuffer> {
  const data = view(bytes);
  const at = entry.headerOffset;
  if (
    at + LOCAL_LENGTH > bytes.length ||
    data.getUint32(at, true) !== LOCAL_SIGNATURE
  ) {
    throw unreadable();
  }
  const start =
    at +
    LOCAL_LENGTH +
    data.getUint16(at + 26, true) +
    data.getUint16(at + 28, true);
  if (start + entry.compressedSize > bytes.length) throw unreadable();
  return bytes.subarray(start, start + entry.compressedSize);
}
