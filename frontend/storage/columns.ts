import { customType, integer } from "drizzle-orm/sqlite-core";

/** A flag stored as 1 or 0; only a stored 1 reads back as true (neither 2 nor the text "true"). */
export const flag = customType<{ data: boolean; driverData: number }>({
  dataType: () => "integer",
  toDriver: (value) => (value ? 1 : 0),
  fromDriver: (value) => value === 1,
});

/**
 * A point in time stored as whole seconds since the Unix epoch, the fraction dropped towards the
 * past (23:59:59.999 is stored as 23:59:59); read back as that many seconds.
 */
export const day = (name: string) => integer(name, { mode: "timestamp" });
