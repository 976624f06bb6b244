/**
 * Each word's first character upper-cased and the rest lower-cased. Words are split at every
 * single space, so runs of spaces survive and an empty text stays empty.
 */
export function toTitleCase(text: string): string {
  return text
    .split(" ")
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1).toLowerCase())
    .join(" ");
}
