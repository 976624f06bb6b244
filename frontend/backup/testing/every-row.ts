// Test support: every stored row of the five tables, for telling whether a restore changed them.
import { storedRows } from "@/categories/testing/service-storage";

const tables = [
  "accounts",
  "categories",
  "sub_categories",
  "transactions",
  "widgets",
];

/** Every row of each table, by id. */
export async function everyRow(): Promise<Record<string, unknown[]>> {
  const rows: Record<string, unknown[]> = {};
  for (const table of tables) {
    rows[table] = await storedRows(`select * from ${table} order by id`);
  }
  return rows;
}
