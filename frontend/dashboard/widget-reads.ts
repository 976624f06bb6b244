// `readWidgetList` and the row type `WidgetRow`: the dashboard's widgets as stored.
import { eq } from "drizzle-orm";
import type { AppDb } from "@/storage/app-db";
import { widgets, type Widget } from "@/storage/schema";
import type { StoredWidgetConfig } from "./widget.type";

/**
 * A widget's row with its configuration parsed. The configuration was validated when it was
 * saved; read back, a point in time inside it is its ISO 8601 text.
 */
export type WidgetRow = Omit<Widget, "config"> & { config: StoredWidgetConfig };

/** Every widget of the account, in the order the database answers them. */
export async function readWidgetList(
  db: AppDb,
  accountId: string,
): Promise<WidgetRow[]> {
  const rows = await db
    .select()
    .from(widgets)
    .where(eq(widgets.accountId, accountId));
  return rows as WidgetRow[];
}
