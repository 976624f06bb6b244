// Which number formats show a cell's number as a date or a time.

const range = (first: number, last: number) =>
  Array.from({ length: last - first + 1 }, (_, index) => first + index);

/**
 * The built-in formats that show dates or times: 14 to 22 (mm-dd-yy to m/d/yy h:mm), 45 to 47
 * (mm:ss, [h]:mm:ss, mmss.0), and 27 to 36 and 50 to 58, whose codes depend on the locale but
 * show a date or a time in every one.
 */
const BUILT_IN_DATE_FORMATS = new Set([
  ...range(14, 22),
  ...range(27, 36),
  ...range(45, 47),
  ...range(50, 58),
]);

/**
 * Whether a format code shows a date or a time: with its bracketed parts and quoted texts removed,
 * it still holds one of the letters y, m, d, h, M, s or b (case counting).
 */
export function isDateFormatCode(code: string): boolean {
  const bare = code.replace(/\[[^\]]*]/g, "").replace(/"[^"]*"/g, "");
  return /[ymdhMsb]/.test(bare);
}

/** Whether the format of this id shows dates, given the workbook's own format codes by id. */
export function isDateFormat(
  id: number,
  codes: ReadonlyMap<number, string>,
): boolean {
  const code = codes.get(id);
  return code === undefined
    ? BUILT_IN_DATE_FORMATS.has(id)
    : isDateFormatCode(code);
}
