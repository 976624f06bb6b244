// The dashboard grid's constants `gridColumns` and `gridRowHeight`, and
// `findFreeWidgetPosition`, which places a new widget on that grid.

/** Columns of the dashboard grid. */
export const gridColumns = 12;
/** Height of one grid row, in pixels. */
export const gridRowHeight = 100;

/** A new widget spans this many columns and rows. */
const newWidgetSize = 2;

/** The stored position and size of a widget, as its row holds them. */
export interface PlacedWidget {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * The first free cell for a new 2 by 2 widget among the stored positions of `widgets`: the top
 * row first, then the leftmost column. While the list is still loading (none given), (0, 0).
 */
export function findFreeWidgetPosition(
  widgets: readonly PlacedWidget[] | undefined,
): { x: number; y: number } {
  if (!widgets) return { x: 0, y: 0 };
  const overlaps = (x: number, y: number) =>
    widgets.some(
      (widget) =>
        x < widget.x + widget.width &&
        x + newWidgetSize > widget.x &&
        y < widget.y + widget.height &&
        y + newWidgetSize > widget.y,
    );
  // The widgets fill finitely many rows, so a free row is always found below them.
  for (let y = 0; ; y++) {
    for (let x = 0; x <= gridColumns - newWidgetSize; x++) {
      if (!overlaps(x, y)) return { x, y };
    }
  }
}
