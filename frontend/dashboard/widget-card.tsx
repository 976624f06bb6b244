import { useQueryClient } from "@tanstack/react-query";
import {
  EllipsisIcon,
  LoaderCircleIcon,
  PenIcon,
  Trash2Icon,
} from "lucide-react";
import { Suspense, useState } from "react";
import { toast } from "sonner";
import { useResizeObserver } from "use-resize-observer";
import { QueryKeys } from "@/storage/query-keys";
import { Button } from "@/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "@/ui/dropdown-menu";
import type { WidgetRow } from "./widget-reads";
import { WidgetDialogStore } from "./widget-dialog-store";
import { widgetBodyHeight } from "./widget-display";
import { WidgetRenderer } from "./widget-renderers";
import { deleteWidget } from "./widget-writes";

/** One widget on the dashboard: its name, its menu and the renderer of its type. */
export function WidgetCard({ widget }: { widget: WidgetRow }) {
  const [menuOpen, setMenuOpen] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const queryClient = useQueryClient();
  // The content box's height, inside the 1 px border. Only a change of height is kept: the
  // renderers follow their own width, and a card made wider alone need not draw its chart twice.
  const [height, setHeight] = useState(0);
  const { ref } = useResizeObserver<HTMLDivElement>({
    box: "content-box",
    onResize: (size) => setHeight(size.height ?? 0),
  });

  const edit = () => {
    const store = WidgetDialogStore.getState();
    store.setEditingWidget(widget);
    store.setOpen(true);
  };

  const remove = async () => {
    setDeleting(true);
    try {
      await deleteWidget(widget.id);
    } catch {
      toast.error("Failed to delete widget");
      return;
    } finally {
      setDeleting(false);
    }
    toast.success("Widget has been deleted");
    setMenuOpen(false);
    void queryClient.invalidateQueries({ queryKey: [QueryKeys.widget] });
  };

  return (
    <div
      ref={ref}
      data-slot="widget-card"
      className="relative flex h-full w-full flex-col rounded-lg border bg-card"
    >
      <DropdownMenu modal={false} open={menuOpen} onOpenChange={setMenuOpen}>
        <DropdownMenuTrigger asChild>
          <Button
            variant="ghost"
            size="icon"
            aria-label="Widget menu"
            className="absolute top-0.5 right-0.5"
          >
            <EllipsisIcon />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <DropdownMenuItem onSelect={edit}>
            <PenIcon /> Edit
          </DropdownMenuItem>
          <DropdownMenuItem
            variant="destructive"
            disabled={deleting}
            onSelect={(event) => {
              event.preventDefault();
              void remove();
            }}
          >
            {deleting ? (
              <LoaderCircleIcon className="animate-spin" />
            ) : (
              <Trash2Icon />
            )}
            Delete
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      {/* One line, clear of the menu button, cut with an ellipsis; the whole name on hover. */}
      <div
        title={widget.name}
        className="truncate border-b py-2 pr-10 pl-2 text-center leading-6"
      >
        {widget.name}
      </div>
      <div className="min-h-0 flex-1">
        <Suspense>
          <WidgetRenderer
            accountId={widget.accountId}
            config={widget.config}
            height={widgetBodyHeight(height)}
          />
        </Suspense>
      </div>
    </div>
  );
}
