// The Date column's values as instants. A text is read as ISO 8601 only, so a sheet imports alike
// whatever the engine's own date parser would make of other forms.
import { parseIsoDate } from "./workbook-reader/iso-date";

// The range of instants a date value holds: 100,000,000 days either side of the epoch.
const LIMIT_MS = 8.64e15;

const inRange = (instant: Date) => Math.abs(instant.getTime()) <= LIMIT_MS;

/**
 * A Date cell's value as an instant: an instant unchanged; a number as milliseconds after
 * 1970-01-01T00:00:00Z; an empty cell as that moment itself; a logical value as 1 (true) or
 * 0 (false) milliseconds; a text by `parseIsoDate`. Undefined for anything else (a structured
 * value, a text that is no date, an instant out of range).
 */
export function toInstant(value: unknown): Date | undefined {
  let instant: Date | undefined;
  if (value instanceof Date) instant = value;
  else if (value === null || value === undefined) instant = new Date(0);
  else if (typeof value === "number") instant = new Date(value);
  else if (typeof value === "boolean") instant = new Date(value ? 1 : 0);
  else if (typeof value === "string") instant = parseIsoDate(value);
  return instant && inRange(instant) ? instant : undefined;
}
