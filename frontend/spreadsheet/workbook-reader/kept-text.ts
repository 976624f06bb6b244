// Texts the workbook reader keeps (shared strings, cell texts) are cut short past the longest
// text a field may hold, so that a huge text costs no more memory than a long one. A cut text
// is still one character too long, and is refused as such where it would be stored.
import { MAX_TEXT_LENGTH } from "@/storage/text-length";

const KEPT_LENGTH = MAX_TEXT_LENGTH + 1;

/** `text` followed by `piece`, cut to one character beyond the longest text a field holds. */
export function appendKept(text: string, piece: string): string {
  if (text.length >= KEPT_LENGTH) return text;
  const joined = text + piece;
  return joined.length > KEPT_LENGTH ? joined.slice(0, KEPT_LENGTH) : joined;
}
