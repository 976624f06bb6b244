// Texts the workbook reader keeps (shared strings, cell texts) are cut short past the longest
// text a field may hold, so that a huge text costs no more memory than a long one. A cut text
// is still one character too long, and is refused as such where it would be stored.
import { MAX_TEXT_LENGTH } from "@/storage/text-length";
import { decodeEscapes } from "./text-escapes";

const KEPT_LENGTH = MAX_TEXT_LENGTH + 1;

/**
 * A text as the file writes it is kept up to seven times as long: an escape writes one character
 * in seven, so a written text cut there still decodes to a text too long to store.
 */
const KEPT_WRITTEN_LENGTH = 7 * KEPT_LENGTH;

function appendCut(text: string, piece: string, length: number): string {
  if (text.length >= length) return text;
  const joined = text + piece;
  return joined.length > length ? joined.slice(0, length) : joined;
}

/** `text` followed by `piece`, cut to one character beyond the longest text a field holds. */
export function appendKept(text: string, piece: string): string {
  return appendCut(text, piece, KEPT_LENGTH);
}

/** A text as the file writes it, escapes and all, followed by `piece`, cut to what decodes. */
export function appendWritten(text: string, piece: string): string {
  return appendCut(text, piece, KEPT_WRITTEN_LENGTH);
}

/** The characters of a text the file writes, escapes decoded, cut as a kept text. */
export function decodeKept(written: string): string {
  return appendKept("", decodeEscapes(written));
}
