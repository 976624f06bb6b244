import type { ReactNode } from "react";
import {
  cloneLayout,
  getFirstCollision,
  GridLayout,
  type Compactor,
  type Layout,
  type LayoutItem,
  type ResizeHandleAxis,
} from "react-grid-layout";
import { useResizeObserver } from "use-resize-observer";
import type { WidgetPlacement } from "./widget-writes";
import { gridColumns, gridRowHeight } from "./widget-placement";

/** Space between items, and inside the grid's edges. */
const gap = 8;
const cornerHandles: ResizeHandleAxis[] = ["ne", "se", "sw", "nw"];
/**
 * Items stay where they are put: nothing floats up into a gap, and a move or resize that would
 * overlap another item is refused. Only a layout that arrives overlapping is corrected: an item
 * that overlaps an earlier one of the list goes down below it.
 */
const compactor: Compactor = {
  type: null,
  allowOverlap: false,
  preventCollision: true,
  compact(layout) {
    const placed: LayoutItem[] = [];
    return cloneLayout(layout).map((item) => {
      for (
        let other = getFirstCollision(placed, item);
        other;
        other = getFirstCollision(placed, item)
      ) {
        item.y = other.y + other.h;
      }
      placed.push(item);
      return item;
    });
  },
};

const placements = (layout: Layout): WidgetPlacement[] =>
  layout.map(({ i, x, y, w, h }) => ({ i, x, y, w, h }));

/**
 * The dashboard's free grid: `gridColumns` columns of rows `gridRowHeight` high, as wide as its
 * own element. Items move and resize only while `editing`; every change is reported.
 */
export function DashboardGrid({
  layout,
  editing,
  onLayoutChange,
  children,
}: {
  layout: readonly WidgetPlacement[];
  editing: boolean;
  onLayoutChange: (layout: WidgetPlacement[]) => void;
  children: ReactNode;
}) {
  const { ref, width = 0 } = useResizeObserver<HTMLDivElement>();
  return (
    <div ref={ref} data-slot="dashboard-grid" className="w-full">
      {width > 0 && (
        <GridLayout
          width={width}
          layout={layout}
          gridConfig={{
            cols: gridColumns,
            rowHeight: gridRowHeight,
            margin: [gap, gap],
            containerPadding: [gap, gap],
          }}
          compactor={compactor}
          dragConfig={{ enabled: editing }}
          resizeConfig={{ enabled: editing, handles: cornerHandles }}
          onLayoutChange={(changed) => {
            const next = placements(changed);
            // The grid reports the layout it was given too; passing that on would only
            // hand it the same layout again.
            if (JSON.stringify(next) !== JSON.stringify(layout)) {
              onLayoutChange(next);
            }
          }}
        >
          {children}
        </GridLayout>
      )}
    </div>
  );
}
