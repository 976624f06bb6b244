import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import {
  arrayMove,
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import {
  ArrowRightIcon,
  ChevronsLeftIcon,
  ChevronsRightIcon,
  GripVerticalIcon,
  XIcon,
} from "lucide-react";
import { useFormContext } from "react-hook-form";
import { Button } from "@/ui/button";
import { FormField, FormItem, FormMessage } from "@/ui/form";
import { mergeClassNames } from "@/ui/merge-class-names";
import {
  unselectedColumns,
  type ColumnEntry,
  type WidgetFormInput,
} from "./widget-form";

// Moves along the vertical axis only.
const vertical = ({
  transform,
}: {
  transform: { x: number; y: number; scaleX: number; scaleY: number };
}) => ({ ...transform, x: 0 });

function SelectedColumn({
  column,
  onRemove,
}: {
  column: string;
  onRemove: () => void;
}) {
  const {
    attributes,
    listeners,
    setNodeRef,
    transform,
    transition,
    isDragging,
  } = useSortable({ id: column });
  return (
    <div
      ref={setNodeRef}
      {...attributes}
      {...listeners}
      style={{
        transform: transform
          ? `translate3d(0, ${transform.y}px, 0)`
          : undefined,
        transition,
      }}
      data-dragging={isDragging}
      className="group flex cursor-grab items-center gap-2 rounded-md px-2 py-1 text-sm hover:bg-accent data-[dragging=true]:relative data-[dragging=true]:z-10 data-[dragging=true]:bg-accent"
    >
      <GripVerticalIcon className="size-4 text-muted-foreground" />
      <span className="flex-1">{column}</span>
      <button
        type="button"
        aria-label={`Remove ${column}`}
        className="invisible rounded-sm p-0.5 group-hover:visible hover:bg-background"
        // Removes at once: the press must not start a drag of its entry.
        onPointerDown={(event) => {
          event.stopPropagation();
          onRemove();
        }}
        onKeyDown={(event) => event.stopPropagation()}
        onClick={onRemove}
      >
        <XIcon className="size-3.5" />
      </button>
    </div>
  );
}

/** The columns of a table: chosen from the available names, in an order set by dragging. */
export function TableColumnsPicker() {
  const { control } = useFormContext<WidgetFormInput>();
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, {
      coordinateGetter: sortableKeyboardCoordinates,
    }),
  );

  return (
    <FormField
      control={control}
      name="tableColumns"
      render={({ field, fieldState }) => {
        const selected: ColumnEntry[] = field.value ?? [];
        const names = selected.map((entry) => entry.column);
        const available = unselectedColumns(selected);
        const change = (next: string[]) =>
          field.onChange(next.map((column) => ({ column })));
        const drop = ({ active, over }: DragEndEvent) => {
          if (!over || active.id === over.id) return;
          change(
            arrayMove(
              names,
              names.indexOf(String(active.id)),
              names.indexOf(String(over.id)),
            ),
          );
        };
        return (
          <FormItem>
            <div className="grid grid-cols-9 gap-2">
              <span className="col-span-4 text-sm font-medium">
                Available Columns
              </span>
              <span />
              <span className="col-span-4 text-sm font-medium">
                Selected Columns
              </span>
              <div
                data-slot="available-columns"
                className="col-span-4 grid content-start rounded-md bg-card p-4"
              >
                {available.map((column) => (
                  <button
                    key={column}
                    type="button"
                    className="w-full rounded-md px-2 py-1 text-left text-sm hover:bg-accent"
                    onClick={() => change([...names, column])}
                  >
                    {column}
                  </button>
                ))}
              </div>
              <div className="flex flex-col items-center justify-center gap-4">
                <Button
                  type="button"
                  variant="outline"
                  size="icon"
                  aria-label="Select all columns"
                  onClick={() => change([...names, ...available])}
                >
                  <ChevronsRightIcon />
                </Button>
                <ArrowRightIcon className="size-4 text-muted-foreground" />
                <Button
                  type="button"
                  variant="outline"
                  size="icon"
                  aria-label="Clear selected columns"
                  onClick={() => change([])}
                >
                  <ChevronsLeftIcon />
                </Button>
              </div>
              <div
                data-slot="selected-columns"
                className={mergeClassNames(
                  "col-span-4 grid content-start rounded-md border border-transparent bg-card p-4",
                  fieldState.invalid && "border-destructive",
                )}
              >
                <DndContext
                  sensors={sensors}
                  collisionDetection={closestCenter}
                  modifiers={[vertical]}
                  onDragEnd={drop}
                >
                  <SortableContext
                    items={names}
                    strategy={verticalListSortingStrategy}
                  >
                    {names.map((column) => (
                      <SelectedColumn
                        key={column}
                        column={column}
                        onRemove={() =>
                          change(names.filter((name) => name !== column))
                        }
                      />
                    ))}
                  </SortableContext>
                </DndContext>
              </div>
            </div>
            <FormMessage />
          </FormItem>
        );
      }}
    />
  );
}
