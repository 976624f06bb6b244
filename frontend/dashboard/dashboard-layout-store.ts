import { create } from "zustand";
import type { WidgetPlacement } from "./widget-writes";

export interface DashboardLayoutState {
  /** The grid's items while the page shows them, unsaved moves and resizes included. */
  layout: WidgetPlacement[];
  setLayout: (layout: WidgetPlacement[]) => void;
}

export const DashboardLayoutStore = create<DashboardLayoutState>()((set) => ({
  layout: [],
  setLayout: (layout) => set({ layout }),
}));

/** The grid items of widget rows, in the rows' order. */
export const layoutOf = (
  rows: readonly {
    id: string;
    x: number;
    y: number;
    width: number;
    height: number;
  }[],
): WidgetPlacement[] =>
  rows.map(({ id, x, y, width, height }) => ({
    i: id,
    x,
    y,
    w: width,
    h: height,
  }));
