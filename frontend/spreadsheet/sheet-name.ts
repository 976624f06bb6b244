/** The longest worksheet name a workbook accepts, in UTF-16 code units. */
export const MAX_SHEET_NAME_LENGTH = 31;

const FORBIDDEN = /[*?:\\/[\]]/g;

/** Cuts to at most `length` code units without splitting a surrogate pair. */
function cut(text: string, length: number): string {
  if (text.length <= length) return text;
  const end = /[\uD800-\uDBFF]/.test(text[length - 1]) ? length - 1 : length;
  return text.slice(0, end);
}

const withoutEdgeApostrophes = (text: string) =>
  text.replace(/^'+/, "").replace(/'+$/, "");

/**
 * A worksheet name the workbook accepts, made from `wanted`: the characters it forbids become
 * "_", the name is cut to 31 code units, it neither begins nor ends with an apostrophe, and a name
 * equal to one in `taken` (letter case ignored) gets " (2)", " (3)", … within the 31 units.
 */
export function worksheetName(
  wanted: string,
  taken: readonly string[],
): string {
  const used = new Set(taken.map((name) => name.toLowerCase()));
  const base =
    withoutEdgeApostrophes(
      cut(
        withoutEdgeApostrophes(wanted.replace(FORBIDDEN, "_")),
        MAX_SHEET_NAME_LENGTH,
      ),
    ) || "Sheet";
  if (!used.has(base.toLowerCase())) return base;
  for (let number = 2; ; number++) {
    const suffix = ` (${number})`;
    const stem = withoutEdgeApostrophes(
      cut(base, MAX_SHEET_NAME_LENGTH - suffix.length),
    );
    const name = stem + suffix;
    if (!used.has(name.toLowerCase())) return name;
  }
}

/** The worksheet of an account: its name, a blank and its currency code in parentheses. */
export function accountSheetTitle(account: {
  name: string;
  currency: string;
}): string {
  return `${account.name} (${account.currency})`;
}
