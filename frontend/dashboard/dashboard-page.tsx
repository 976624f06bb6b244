import { useQueryClient, useSuspenseQuery } from "@tanstack/react-query";
import { useParams } from "@tanstack/react-router";
import {
  LayoutDashboardIcon,
  PencilIcon,
  PlusIcon,
  SaveIcon,
  XIcon,
} from "lucide-react";
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { QueryKeys } from "@/storage/query-keys";
import { Button } from "@/ui/button";
import {
  Empty,
  EmptyContent,
  EmptyDescription,
  EmptyHeader,
  EmptyIcon,
  EmptyTitle,
} from "@/ui/empty";
import { DashboardGrid } from "./dashboard-grid";
import { DashboardLayoutStore, layoutOf } from "./dashboard-layout-store";
import { WidgetCard } from "./widget-card";
import { WidgetDialog } from "./widget-dialog";
import { WidgetDialogStore } from "./widget-dialog-store";
import { widgetListQuery } from "./widget-queries";
import { saveWidgetPlacements } from "./widget-writes";

const sameWidgets = (
  layout: readonly { i: string }[],
  widgets: readonly { id: string }[],
) =>
  layout.length === widgets.length &&
  layout.every((item, index) => item.i === widgets[index]?.id);

const openNewWidget = () => {
  const store = WidgetDialogStore.getState();
  store.setEditingWidget(undefined);
  store.setOpen(true);
};

/** The account's dashboard: its widgets on a grid that is rearranged in an explicit edit mode. */
export function DashboardView({ accountId }: { accountId: string }) {
  const queryClient = useQueryClient();
  const { data: widgets } = useSuspenseQuery(widgetListQuery(accountId));
  const { layout, setLayout } = DashboardLayoutStore();
  const [editing, setEditing] = useState(false);
  const [saving, setSaving] = useState(false);

  // Every new list replaces the grid's arrangement, unsaved moves included.
  useEffect(() => {
    DashboardLayoutStore.getState().setLayout(layoutOf(widgets));
  }, [widgets]);

  const saveLayout = async () => {
    setSaving(true);
    try {
      await saveWidgetPlacements(DashboardLayoutStore.getState().layout);
    } catch {
      toast.error("Failed to save layout");
      return;
    } finally {
      setSaving(false);
    }
    toast.success("Layout has been saved.");
    setEditing(false);
    void queryClient.invalidateQueries({ queryKey: [QueryKeys.widget] });
  };

  // Until the store has caught up with a new list, the grid is given the list's own positions,
  // so that its items and its children always name the same widgets.
  const shownLayout = sameWidgets(layout, widgets) ? layout : layoutOf(widgets);

  const cancel = () => {
    setLayout(layoutOf(widgets));
    setEditing(false);
  };

  return (
    <div className="flex min-h-full flex-col px-4 py-8">
      <WidgetDialog accountId={accountId} />
      <div className="flex items-center justify-between">
        <h1 className="text-2xl font-bold">Dashboard</h1>
        <div className="flex items-center gap-2">
          {editing && (
            <Button variant="outline" onClick={cancel}>
              <XIcon />
              Cancel
            </Button>
          )}
          <Button
            loading={saving}
            onClick={() => (editing ? void saveLayout() : setEditing(true))}
          >
            {!saving && (editing ? <SaveIcon /> : <PencilIcon />)}
            {editing ? "Save" : "Edit"} Layout
          </Button>
          <Button onClick={openNewWidget}>
            <PlusIcon />
            Add Widget
          </Button>
        </div>
      </div>
      {widgets.length > 0 ? (
        <DashboardGrid
          layout={shownLayout}
          editing={editing}
          onLayoutChange={setLayout}
        >
          {widgets.map((widget) => (
            <div key={widget.id}>
              <WidgetCard widget={widget} />
            </div>
          ))}
        </DashboardGrid>
      ) : (
        <Empty>
          <EmptyHeader>
            <EmptyIcon variant="icon">
              <LayoutDashboardIcon />
            </EmptyIcon>
            <EmptyTitle>No Widgets Yet</EmptyTitle>
            <EmptyDescription>
              You haven&apos;t created any widgets yet. Get started by creating
              your first widget.
            </EmptyDescription>
          </EmptyHeader>
          <EmptyContent>
            <Button onClick={openNewWidget}>Create Widget</Button>
          </EmptyContent>
        </Empty>
      )}
    </div>
  );
}

function DashboardPage() {
  const { accountId } = useParams({ from: "/$accountId/_layout/" });
  return <DashboardView accountId={accountId} />;
}

export const component = DashboardPage;
