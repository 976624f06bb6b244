import { describe, expect, it } from "vitest";
import {
  corruptedFormat,
  maxHeaderBytes,
  maxPartBytes,
  readBackupContent,
  splitIntoParts,
} from "./backup-content";

const bytes = (...pieces: (string | Uint8Array)[]) => {
  const encoded = pieces.map((piece) =>
    typeof piece === "string" ? new TextEncoder().encode(piece) : piece,
  );
  const all = new Uint8Array(
    encoded.reduce((sum, piece) => sum + piece.length, 0),
  );
  let at = 0;
  for (const piece of encoded) {
    all.set(piece, at);
    at += piece.length;
  }
  return all;
};

const part = (
  content: string | Uint8Array,
  headers = 'Content-Disposition: form-data; name="file"; filename="media.json"\r\nContent-Type: application/json',
) => bytes(`\r\n${headers}\r\n\r\n`, content, "\r\n--B");

describe("reading the backup file's content", () => {
  it.each([
    ["one part", bytes("--B", part('[{"a":1}]'), "--\r\n"), '[{"a":1}]'],
    [
      "parts joined in order",
      bytes("--B", part("[1,"), part("2]"), "--"),
      "[1,2]",
    ],
    [
      "line feeds alone in the first line",
      bytes("--B", part("[]"), "--"),
      "[]",
    ],
    [
      "a part holding the boundary's text without its line break",
      bytes("--B", part('["--B"]'), "--"),
      '["--B"]',
    ],
    ["the bare document", bytes('[{"name":"Café"}]'), '[{"name":"Café"}]'],
    ["the empty document", bytes("[]"), "[]"],
    // Read as JSON, so that the document's reader says what is wrong with its shape.
    ["an object as the bare document", bytes("{}"), "{}"],
    ["a bare object over lines", bytes('{\n"a": 1\n}'), '{\n"a": 1\n}'],
    [
      "a part of exactly the limit",
      bytes("--B", part("x".repeat(maxPartBytes)), "--"),
      "x".repeat(maxPartBytes),
    ],
    [
      "headers of exactly the limit",
      bytes("--B", part("[]", "h".repeat(maxHeaderBytes)), "--"),
      "[]",
    ],
  ])("reads %s", (_, content, text) => {
    expect(readBackupContent(content)).toBe(text);
  });

  it.each([
    [
      "an empty first line (LF)",
      bytes("\n--B", part("[]"), "--"),
      corruptedFormat,
    ],
    [
      "an empty first line (CRLF)",
      bytes("\r\n--B", part("[]"), "--"),
      corruptedFormat,
    ],
    ["an empty content", bytes(""), corruptedFormat],
    [
      "a first line that is not a delimiter",
      bytes("xxB", part("[]"), "--"),
      /does not begin with its boundary/,
    ],
    ["no closing delimiter", bytes("--B", part("[]")), /no closing delimiter/],
    [
      "a body cut inside a part",
      bytes("--B\r\nContent-Type: a\r\n\r\n[1,2"),
      /no closing delimiter/,
    ],
    [
      "headers that never end",
      bytes("--B\r\nContent-Type: a"),
      /headers do not end/,
    ],
    [
      "headers over 8,192 bytes",
      bytes("--B", part("[]", "h".repeat(maxHeaderBytes + 1)), "--"),
      /headers longer than 8,192 bytes/,
    ],
    [
      "a part over 2,097,152 bytes",
      bytes("--B", part("x".repeat(maxPartBytes + 1)), "--"),
      /larger than 2,097,152 bytes/,
    ],
    [
      "invalid UTF-8 in a part",
      bytes("--B", part(new Uint8Array([0x5b, 0xc3, 0x28, 0x5d])), "--"),
      /not valid UTF-8/,
    ],
    [
      "an invalid UTF-8 bare document",
      bytes("[", new Uint8Array([0xff]), "]"),
      /not valid UTF-8/,
    ],
  ])("refuses %s", (_, content, failure) => {
    expect(() => readBackupContent(content)).toThrow(failure);
  });
});

describe("cutting a document into parts", () => {
  it("keeps every part within the limit and every character whole", () => {
    // Two-byte characters so that a cut at the limit would fall inside one.
    const text = `x${"é".repeat(maxPartBytes / 2)}`;
    const pieces = splitIntoParts(text);
    expect(pieces.length).toBe(2);
    for (const piece of pieces)
      expect(piece.length).toBeLessThanOrEqual(maxPartBytes);
    const decoder = new TextDecoder("utf-8", { fatal: true });
    expect(pieces.map((piece) => decoder.decode(piece)).join("")).toBe(text);
  });

  it("reads back what a body of those parts carries", () => {
    const text = JSON.stringify(["ü".repeat(maxPartBytes)]);
    const body = bytes(
      "--B",
      ...splitIntoParts(text).map((piece) => part(piece)),
      "--",
    );
    expect(readBackupContent(body)).toBe(text);
  });
});
