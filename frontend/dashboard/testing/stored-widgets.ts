// Test support: widget rows stored straight through the query builder.
import { createId } from "@paralleldrive/cuid2";
import { appDb, widgets } from "@/categories/testing/service-storage";
import type { WidgetRow } from "../widget-reads";
import type { StoredWidgetConfig } from "../widget.type";

/** Stores a widget row of the account as the editor would. */
export async function storeWidget(
  accountId: string,
  name: string,
  config: StoredWidgetConfig,
  position = { x: 0, y: 0 },
): Promise<WidgetRow> {
  const row = {
    id: createId(),
    name,
    ...position,
    width: 2,
    height: 2,
    config,
    accountId,
  };
  await appDb.insert(widgets).values(row);
  return row;
}

export const cardConfig: StoredWidgetConfig = {
  type: "Card",
  filters: [],
  convertToAbsolute: false,
  displayValue: "Count",
  sortByColumns: [],
};
