import type { Category, SubCategory } from "@/storage/schema";
import type { CategoryWithSubCategories } from "./category-queries";

// Drag identifiers: a category without sub-categories is dragged under its own id, a
// sub-category under "<category id>-<own id>". Record identifiers never contain "-".

export const categoryDragId = (category: Category) => category.id;

export const subCategoryDragId = (subCategory: SubCategory) =>
  `${subCategory.categoryId}-${subCategory.id}`;

/** What a drop asks for; "unexpected" is a drop that names no record the page shows. */
export type DropPlan =
  | { kind: "none" }
  | { kind: "unexpected" }
  | { kind: "demote"; category: Category; parentId: string }
  | { kind: "move"; subCategoryId: string; parentId: string }
  | { kind: "promote"; subCategory: SubCategory };

/**
 * Turns a drop of the dragged identifier on a category block (or outside every block: null)
 * into a change of the hierarchy, judged against the list the page shows.
 */
export function planDrop(
  dragged: string,
  target: string | null,
  shown: readonly CategoryWithSubCategories[],
): DropPlan {
  if (target !== null && target === dragged) return { kind: "none" };
  const dash = dragged.indexOf("-");
  const categoryId = dash < 0 ? dragged : dragged.slice(0, dash);
  const subCategoryId = dash < 0 ? undefined : dragged.slice(dash + 1);

  if (target === null) {
    const subCategory = shown
      .find((category) => category.id === categoryId)
      ?.subCategories.find((sub) => sub.id === subCategoryId);
    return subCategory ? { kind: "promote", subCategory } : { kind: "none" };
  }
  if (subCategoryId) return { kind: "move", subCategoryId, parentId: target };
  const category = shown.find((candidate) => candidate.id === categoryId);
  // A category that has sub-categories is never draggable; demoting one would delete them.
  if (!category || category.subCategories.length > 0) {
    return { kind: "unexpected" };
  }
  const { subCategories: _none, ...row } = category;
  return { kind: "demote", category: row, parentId: target };
}
