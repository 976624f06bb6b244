import { PenIcon, Trash2Icon } from "lucide-react";
import type { Category, SubCategory } from "@/storage/schema";
import { Button } from "@/ui/button";
import {
  Item,
  ItemActions,
  ItemContent,
  ItemMedia,
  ItemTitle,
} from "@/ui/item";
import { mergeClassNames } from "@/ui/merge-class-names";
import { TruncatedText } from "@/ui/truncated-text";
import { CategoryDialogStore, type AnyCategory } from "./category-dialog-store";
import { CategoryIcon } from "./category-icon";

export interface DeleteSetters {
  setDeletingCategory: (record: AnyCategory) => void;
  setConfirmDeleteDialogOpen: (open: boolean) => void;
}

/** One row of the tree: icon, name, edit and delete. */
export function CategoryRow({
  record,
  className,
  setDeletingCategory,
  setConfirmDeleteDialogOpen,
}: { record: AnyCategory; className?: string } & DeleteSetters) {
  const edit = () => {
    const { setCategory, setOpen } = CategoryDialogStore.getState();
    setCategory(record);
    setOpen(true);
  };
  const remove = () => {
    setDeletingCategory(record);
    setConfirmDeleteDialogOpen(true);
  };
  return (
    <Item
      variant="outline"
      size="sm"
      data-category-row=""
      className={mergeClassNames("bg-background", className)}
    >
      <ItemMedia>
        <CategoryIcon category={record} />
      </ItemMedia>
      <ItemContent>
        <ItemTitle>
          <TruncatedText text={record.name} />
        </ItemTitle>
      </ItemContent>
      <ItemActions>
        <Button
          variant="ghost"
          size="icon"
          aria-label={`Edit ${record.name}`}
          onClick={edit}
        >
          <PenIcon />
        </Button>
        <Button
          variant="ghost"
          size="icon"
          aria-label={`Delete ${record.name}`}
          onClick={remove}
        >
          <Trash2Icon />
        </Button>
      </ItemActions>
    </Item>
  );
}

export function CategoryCard({
  category,
  ...setters
}: { category: Category & { subCategories: SubCategory[] } } & DeleteSetters) {
  return <CategoryRow record={category} {...setters} />;
}
