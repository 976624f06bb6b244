// The content of the backup file as the drive answers it: a multipart body whose first line is
// its delimiter (what the update request sends), or the bare document (what the drive keeps of a
// multipart upload). Read from bytes, so that text that is not UTF-8 is refused, not replaced.

export const maxHeaderBytes = 8192;
export const maxPartBytes = 2_097_152;

export const corruptedFormat = "Google Drive returned corrupted file format.";

const CR = 0x0d;
const LF = 0x0a;
const HYPHEN = 0x2d;
const OPEN_ARRAY = 0x5b;
const OPEN_OBJECT = 0x7b;
const ascii = new TextEncoder();
const headerEnd = ascii.encode("\r\n\r\n");

function decodeUtf8(bytes: Uint8Array): string {
  try {
    return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(
      bytes,
    );
  } catch {
    throw new Error("The backup file is not valid UTF-8 text.");
  }
}

/** Where `pattern` first occurs in `bytes` at or after `from`, or -1. */
function indexOfBytes(
  bytes: Uint8Array,
  pattern: Uint8Array,
  from: number,
): number {
  const first = pattern[0];
  for (
    let at = bytes.indexOf(first, from);
    at !== -1 && at + pattern.length <= bytes.length;
    at = bytes.indexOf(first, at + 1)
  ) {
    let matched = 1;
    while (matched < pattern.length && bytes[at + matched] === pattern[matched])
      matched++;
    if (matched === pattern.length) return at;
  }
  return -1;
}

function startsWithAt(bytes: Uint8Array, pattern: Uint8Array, at: number) {
  return (
    indexOfBytes(bytes.subarray(at, at + pattern.length), pattern, 0) === 0
  );
}

/** The texts of the parts of a multipart body delimited by "--" and `boundary`, in order. */
export function readMultipartParts(
  bytes: Uint8Array,
  boundary: Uint8Array,
): string[] {
  const opening = new Uint8Array([HYPHEN, HYPHEN, ...boundary]);
  const delimiter = new Uint8Array([CR, LF, ...opening]);
  if (!startsWithAt(bytes, opening, 0)) {
    throw new Error(
      "The backup file is not a multipart body: it does not begin with its boundary.",
    );
  }
  const parts: string[] = [];
  let at = opening.length;
  for (;;) {
    if (at + 2 > bytes.length) {
      throw new Error(
        "The backup file is cut short: its multipart body has no closing delimiter.",
      );
    }
    if (bytes[at] === HYPHEN && bytes[at + 1] === HYPHEN) return parts;
    at += 2; // the line break after the delimiter
    const headersEnd = indexOfBytes(
      bytes.subarray(0, at + maxHeaderBytes + headerEnd.length),
      headerEnd,
      at,
    );
    if (headersEnd === -1) {
      throw new Error(
        bytes.length - at > maxHeaderBytes
          ? `A part of the backup file has headers longer than ${maxHeaderBytes.toLocaleString("en-US")} bytes.`
          : "The backup file is cut short: a part's headers do not end.",
      );
    }
    const contentStart = headersEnd + headerEnd.length;
    const contentEnd = indexOfBytes(bytes, delimiter, contentStart);
    if (contentEnd === -1) {
      throw new Error(
        "The backup file is cut short: its multipart body has no closing delimiter.",
      );
    }
    if (contentEnd - contentStart > maxPartBytes) {
      throw new Error(
        `A part of the backup file is larger than ${maxPartBytes.toLocaleString("en-US")} bytes.`,
      );
    }
    parts.push(decodeUtf8(bytes.subarray(contentStart, contentEnd)));
    at = contentEnd + delimiter.length;
  }
}

/** The document's text inside the backup file's content. */
export function readBackupContent(bytes: Uint8Array): string {
  let lineEnd = bytes.indexOf(LF);
  if (lineEnd === -1) lineEnd = bytes.length;
  if (lineEnd > 0 && bytes[lineEnd - 1] === CR) lineEnd--;
  if (lineEnd === 0) throw new Error(corruptedFormat);
  // A multipart body begins with its delimiter, a bare document with a bracket: of a JSON array,
  // or of an object, which is then refused for holding no accounts, not for being no multipart.
  if (bytes[0] === OPEN_ARRAY || bytes[0] === OPEN_OBJECT) {
    return decodeUtf8(bytes);
  }
  const boundary = bytes.subarray(2, lineEnd);
  if (boundary.length === 0) throw new Error(corruptedFormat);
  return readMultipartParts(bytes, boundary).join("");
}

/**
 * The document cut into pieces of at most `maxPartBytes` bytes, each ending on a whole character,
 * so that a body made of them, one part each, can always be read back within the part limit.
 */
export function splitIntoParts(text: string): Uint8Array[] {
  const bytes = new TextEncoder().encode(text);
  const pieces: Uint8Array[] = [];
  let start = 0;
  while (start < bytes.length) {
    let end = Math.min(start + maxPartBytes, bytes.length);
    // Never between the bytes of one character: continuation bytes are 10xxxxxx.
    while (end < bytes.length && (bytes[end] & 0xc0) === 0x80) end--;
    pieces.push(bytes.subarray(start, end));
    start = end;
  }
  return pieces.length > 0 ? pieces : [bytes];
}
