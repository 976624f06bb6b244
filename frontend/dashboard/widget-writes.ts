import { eq } from "drizzle-orm";
import {
  appDb,
  toStatement,
  widgets,
  writeAtomically,
  type Widget,
} from "@/storage";

/** A grid position and size of one widget, keyed by the widget's id. */
export interface WidgetPlacement {
  i: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

export async function deleteWidget(id: string): Promise<void> {
  await appDb.delete(widgets).where(eq(widgets.id, id));
}

/** A new 2 by 2 widget of the account at (x, y). */
export async function insertWidget(
  accountId: string,
  name: string,
  config: unknown,
  position: { x: number; y: number },
): Promise<void> {
  await appDb.insert(widgets).values({
    name,
    x: position.x,
    y: position.y,
    width: 2,
    height: 2,
    config,
    accountId,
  });
}

/** Writes every column of the edited row as it was read, with its new name and configuration. */
export async function updateWidget(
  widget: Widget,
  name: string,
  config: unknown,
): Promise<void> {
  const { id, ...columns } = widget;
  await appDb
    .update(widgets)
    .set({ ...columns, name, config })
    .where(eq(widgets.id, id));
}

/**
 * Stores the grid's positions and sizes, all or none: a refused update leaves every widget where
 * the last save put it, never half of a new arrangement.
 */
export async function saveWidgetPlacements(
  placements: readonly WidgetPlacement[],
): Promise<void> {
  await writeAtomically(
    placements.map(({ i, x, y, w, h }) =>
      toStatement(
        appDb
          .update(widgets)
          .set({ x, y, width: w, height: h })
          .where(eq(widgets.id, i)),
      ),
    ),
  );
}
