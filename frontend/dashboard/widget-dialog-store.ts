// `WidgetDialogStore`: opens the one widget editor, for a new widget or for a widget to edit.
import { create } from "zustand";
import type { WidgetRow } from "./widget-reads";

export interface WidgetDialogState {
  open: boolean;
  setOpen: (open: boolean) => void;
  /** The widget being edited; none while a new one is being created. */
  editingWidget: WidgetRow | undefined;
  setEditingWidget: (widget: WidgetRow | undefined) => void;
}

/**
 * The editor's state. It outlives the dialog: `editingWidget` keeps its value after the dialog
 * closes, so the editor can tell whether the next opening is for the same widget.
 */
export const WidgetDialogStore = create<WidgetDialogState>()((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
  editingWidget: undefined,
  setEditingWidget: (editingWidget) => set({ editingWidget }),
}));
