// `toSeries`: turns a chart statement's grouped rows into the records a chart draws
// (`SeriesData`, `SeriesRecord`).

/** One x-axis label's record: `x` and one member per series. */
export type SeriesRecord = { x: string | number } & Record<
  string,
  string | number
>;

export interface SeriesData {
  /** One record per x-axis label, in the statement's order. */
  values: SeriesRecord[];
  /** The series names, in drawing order. */
  keys: string[];
}

/**
 * A row of a chart statement as the database answers it: the label `x` (text; for days their
 * seconds), the aggregate `y` and the series label `groupBy` ('' without series).
 */
export type SeriesRow = Record<"x" | "y" | "groupBy", unknown>;

/**
 * Without series, one record per row under the series "Amount". With series, a record per
 * distinct label (as text) in order of first appearance, every series 0 until a row sets it; a
 * later row for the same label and series replaces the earlier value. `limit` keeps the first
 * records (0: all).
 */
export function toSeries(
  rows: readonly SeriesRow[],
  grouped: boolean,
  limit: number,
): SeriesData {
  const keep = (values: SeriesRecord[]) =>
    limit > 0 ? values.slice(0, limit) : values;
  if (!grouped) {
    return {
      values: keep(
        rows.map((row) => ({
          x: row.x as string | number,
          Amount: Number(row.y),
        })),
      ),
      keys: ["Amount"],
    };
  }
  const keys = [...new Set(rows.map((row) => String(row.groupBy)))].sort(
    (a, b) => a.localeCompare(b),
  );
  const records = new Map<string, SeriesRecord>();
  for (const row of rows) {
    const x = String(row.x);
    let record = records.get(x);
    if (!record) {
      // Built from entries, so a series of any name (even "__proto__") is a plain member.
      record = Object.fromEntries([
        ["x", x],
        ...keys.map((key) => [key, 0]),
      ]) as SeriesRecord;
      records.set(x, record);
    }
    record[String(row.groupBy)] = Number(row.y);
  }
  return { values: keep([...records.values()]), keys };
}
