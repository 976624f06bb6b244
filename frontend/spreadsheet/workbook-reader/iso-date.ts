// ISO 8601 texts as instants: the calendar date in its extended and basic forms, optionally with
// a time and an offset, read alike whatever the engine's own date parser would make of them.

const DATE_ONLY = [
  /^(\d{4})-(\d{2})(?:-(\d{2}))?$/,
  /^(\d{4})(\d{2})(\d{2})$/,
  /^(\d{4})$/,
];

const DATE_TIME = [
  /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?::\d{2})?)?$/,
  /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(?:(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?:\d{2})?)?$/,
];

interface Fields {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
  millisecond: number;
}

function daysInMonth(year: number, month: number): number {
  const lastDay = new Date(0);
  lastDay.setUTCFullYear(year, month, 0);
  return lastDay.getUTCDate();
}

function valid(fields: Fields): boolean {
  const { year, month, day, hour, minute, second } = fields;
  return (
    month >= 1 &&
    month <= 12 &&
    day >= 1 &&
    day <= daysInMonth(year, month) &&
    hour <= 23 &&
    minute <= 59 &&
    second <= 59
  );
}

function utcInstant(fields: Fields, offsetMinutes: number): Date {
  const instant = new Date(0);
  instant.setUTCFullYear(fields.year, fields.month - 1, fields.day);
  instant.setUTCHours(
    fields.hour,
    fields.minute - offsetMinutes,
    fields.second,
    fields.millisecond,
  );
  return instant;
}

function localInstant(fields: Fields): Date {
  const instant = new Date(2000, 0, 1);
  instant.setFullYear(fields.year, fields.month - 1, fields.day);
  instant.setHours(
    fields.hour,
    fields.minute,
    fields.second,
    fields.millisecond,
  );
  return instant;
}

/** Minutes east of UTC of an offset text: Z, ±hh, ±hh:mm or ±hhmm; undefined when out of range. */
function offsetMinutes(text: string): number | undefined {
  if (text === "Z") return 0;
  const hours = Number(text.slice(1, 3));
  const minutes = Number(text.slice(3).replace(":", "") || "0");
  if (hours > 23 || minutes > 59) return undefined;
  return (text.startsWith("-") ? -1 : 1) * (hours * 60 + minutes);
}

/**
 * An ISO 8601 text as an instant: a date alone means midnight UTC, a date and time without an
 * offset local time, with an offset that offset. Undefined for any other text.
 */
export function parseIsoDate(text: string): Date | undefined {
  for (const form of DATE_ONLY) {
    const match = form.exec(text);
    if (!match) continue;
    const fields = {
      year: Number(match[1]),
      month: Number(match[2] ?? 1),
      day: Number(match[3] ?? 1),
      hour: 0,
      minute: 0,
      second: 0,
      millisecond: 0,
    };
    return valid(fields) ? utcInstant(fields, 0) : undefined;
  }
  for (const form of DATE_TIME) {
    const match = form.exec(text);
    if (!match) continue;
    const fields = {
      year: Number(match[1]),
      month: Number(match[2]),
      day: Number(match[3]),
      hour: Number(match[4]),
      minute: Number(match[5]),
      second: Number(match[6] ?? 0),
      millisecond: Number((match[7] ?? "").padEnd(3, "0").slice(0, 3)),
    };
    if (!valid(fields)) return undefined;
    if (match[8] === undefined) return localInstant(fields);
    const offset = offsetMinutes(match[8]);
    return offset === undefined ? undefined : utcInstant(fields, offset);
  }
  return undefined;
}
