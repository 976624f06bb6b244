import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { useQueryClient, useSuspenseQuery } from "@tanstack/react-query";
import { PlusIcon } from "lucide-react";
import { useRef, useState } from "react";
import { toast } from "sonner";
import { Button } from "@/ui/button";
import { CategoryCard, CategoryRow } from "./category-card";
import { CategoryDialogStore, type AnyCategory } from "./category-dialog-store";
import { runMove } from "./category-moves";
import {
  accountCategoriesQuery,
  type CategoryWithSubCategories,
} from "./category-queries";
import { DeleteConfirmation } from "./delete-confirmation";
import { useRouteAccountId } from "./route-account";
import { DraggableItem, DroppableCategory } from "./drag-and-drop";
import { categoryDragId, planDrop, subCategoryDragId } from "./drop-plan";

const byName = (a: { name: string }, b: { name: string }) =>
  a.name.localeCompare(b.name);

/**
 * Both levels sorted by name in the default locale; equal names keep their loaded order. The
 * records stay the loaded objects, so the dialog sees the same record when it is edited again.
 */
export function sortTree(list: readonly CategoryWithSubCategories[]) {
  return [...list].sort(byName).map((category) => ({
    category,
    subCategories: [...category.subCategories].sort(byName),
  }));
}

// A press starts a drag after 100 ms, or at once when the pointer moves. The delay's tolerance is
// unbounded: any movement starts the drag instead of cancelling it.
const pointerActivation = {
  delay: 100,
  distance: 0,
  tolerance: Number.POSITIVE_INFINITY,
};

function openAddDialog() {
  const { setCategory, setOpen } = CategoryDialogStore.getState();
  setCategory(undefined);
  setOpen(true);
}

export function CategoriesPage({ accountId }: { accountId: string }) {
  const queryClient = useQueryClient();
  const { data: list } = useSuspenseQuery(accountCategoriesQuery(accountId));
  const [deletingCategory, setDeletingCategory] = useState<AnyCategory>();
  const [confirmDeleteDialogOpen, setConfirmDeleteDialogOpen] = useState(false);
  // The ref answers at once for a drop that lands while a move runs; the state disables the blocks.
  const moveRunning = useRef(false);
  const [moving, setMoving] = useState(false);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: pointerActivation }),
    useSensor(KeyboardSensor),
  );

  async function onDragEnd({ active, over }: DragEndEvent) {
    if (moveRunning.current) return;
    const plan = planDrop(
      String(active.id),
      over ? String(over.id) : null,
      list,
    );
    if (plan.kind === "none") return;
    if (plan.kind === "unexpected") {
      toast.error("An unexpected error occurred.");
      return;
    }
    moveRunning.current = true;
    setMoving(true);
    try {
      await runMove(plan);
      await queryClient.invalidateQueries();
    } catch {
      toast.error("An unexpected error occurred");
    } finally {
      moveRunning.current = false;
      setMoving(false);
    }
  }

  const setters = { setDeletingCategory, setConfirmDeleteDialogOpen };

  return (
    <div className="flex flex-col gap-6 p-8">
      <div className="flex items-center justify-between">
        <h1 className="text-2xl font-bold">Categories</h1>
        <Button onClick={openAddDialog}>
          <PlusIcon /> Add New
        </Button>
      </div>
      <DndContext sensors={sensors} onDragEnd={(e) => void onDragEnd(e)}>
        <div className="flex flex-col gap-2">
          {sortTree(list).map(({ category, subCategories }) => (
            <DroppableCategory
              key={category.id}
              id={category.id}
              disabled={moving}
              render={() =>
                subCategories.length > 0 ? (
                  <CategoryCard category={category} {...setters} />
                ) : (
                  <DraggableItem
                    id={categoryDragId(category)}
                    className="w-full"
                  >
                    <CategoryCard category={category} {...setters} />
                  </DraggableItem>
                )
              }
            >
              {subCategories.length > 0 && (
                <div className="ml-8 flex flex-col">
                  {subCategories.map((subCategory) => (
                    <DraggableItem
                      key={subCategory.id}
                      id={subCategoryDragId(subCategory)}
                    >
                      <CategoryRow
                        record={subCategory}
                        className="rounded-none"
                        {...setters}
                      />
                    </DraggableItem>
                  ))}
                </div>
              )}
            </DroppableCategory>
          ))}
        </div>
      </DndContext>
      <DeleteConfirmation
        record={deletingCategory}
        open={confirmDeleteDialogOpen}
        onOpenChange={setConfirmDeleteDialogOpen}
        onDeleted={() => setDeletingCategory(undefined)}
      />
    </div>
  );
}

function CategoriesRoutePage() {
  const accountId = useRouteAccountId();
  return <CategoriesPage accountId={accountId} />;
}

/** The page of the account's categories route. */
export const component = CategoriesRoutePage;
