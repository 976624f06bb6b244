// Office Open XML writes a character of a text that XML cannot hold, or that its writer chose to
// escape, as `_xHHHH_`: the character's UTF-16 code unit in four hexadecimal digits. Excel writes a
// line break typed in a cell as `_x000D_` and a line feed; an underscore that would start such a
// sequence in the text itself is written `_x005F_`, so `_x005F_x000D_` is the text `_x000D_`.

const ESCAPE = /_x([0-9A-Fa-f]{4})_/g;

/** NUL and a surrogate without its other half: no database text or form field holds them. */
const UNSTORABLE =
  /\0|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/**
 * The text with its escapes decoded. An escape that gives a character no text may hold becomes
 * U+FFFD, as a character reference to one does in the XML scanner; two escapes that give the two
 * halves of a character give that character.
 */
export function decodeEscapes(text: string): string {
  if (!text.includes("_x")) return text;
  let decoded = false;
  const result = text.replace(ESCAPE, (_, hex: string) => {
    decoded = true;
    return String.fromCharCode(parseInt(hex, 16));
  });
  return decoded ? result.replace(UNSTORABLE, "\uFFFD") : text;
}
