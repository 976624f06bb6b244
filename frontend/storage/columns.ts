import { customType, integer } from "drizzle-orm/sqlite-core";

/** A stored flag as read: only a stored 1 is true (neither 2 nor the text "true"). */
export const readFlag = (value: unknown): boolean => value === 1;

/** A flag stored as 1 or 0, read by `readFlag`. */
export const flag = customType<{ data: boolean; driverData: number }>({
  dataType: () => "integer",
  toDriver: (value) => (value ? 1 : 0),
  fromDriver: readFlag,
});

/**
 * A point in time stored as whole seconds since the Unix epoch, the fraction dropped towards the
 * past (23:59:59.999 is stored as 23:59:59); read back as that many seconds.
 */
export const day = (name: string) => integer(name, { mode: "timestamp" });

/** A stored day as `day` reads it back, for rows read without the query builder's mapping. */
export const readDay = (seconds: number): Date => new Date(seconds * 1000);
