import { useSuspenseQuery } from "@tanstack/react-query";
import { ChevronDownIcon } from "lucide-react";
import { useResizeObserver } from "use-resize-observer";
import { Button } from "@/ui/button";
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from "@/ui/dropdown-menu";
import { FormControl, FormItem, FormLabel, FormMessage } from "@/ui/form";
import { TruncatedText } from "@/ui/truncated-text";
import { CategoryIcon } from "./category-icon";
import { useRouteAccountId } from "./route-account";
import { categoryChoicesQuery } from "./category-queries";

function ChoiceItem({
  record,
  checked,
  onSelectChange,
}: {
  record: { id: string; name: string; icon: string | null };
  checked: boolean;
  onSelectChange: (id: string, checked: boolean) => void;
}) {
  return (
    <DropdownMenuCheckboxItem
      checked={checked}
      onCheckedChange={(next) => onSelectChange(record.id, next)}
    >
      <CategoryIcon category={record} />
      <TruncatedText text={record.name} />
    </DropdownMenuCheckboxItem>
  );
}

/**
 * The multiple choice of the route account's categories and sub-categories; a category that has
 * sub-categories offers only those. It holds no selection: what is checked is `selectedIds`.
 * Stands inside a kit form and a suspense boundary.
 */
export function CategoryMultiSelect({
  selectedIds,
  onSelectChange,
  error,
  label = "Category",
}: {
  selectedIds: readonly string[];
  onSelectChange: (id: string, checked: boolean) => void;
  error?: string;
  label?: string;
}) {
  const accountId = useRouteAccountId();
  const { data: choices } = useSuspenseQuery(categoryChoicesQuery(accountId));
  const { ref, width = 0 } = useResizeObserver<HTMLButtonElement>();

  return (
    <FormItem className="w-full">
      {label && <FormLabel>{label}</FormLabel>}
      <DropdownMenu modal>
        <DropdownMenuTrigger asChild disabled={choices.length === 0}>
          <FormControl>
            <Button
              ref={ref}
              variant="outline"
              className="w-full justify-between font-normal"
            >
              {selectedIds.length > 0
                ? `${selectedIds.length} selected`
                : "Select a category"}
              <ChevronDownIcon />
            </Button>
          </FormControl>
        </DropdownMenuTrigger>
        <DropdownMenuContent style={{ width: width + 24 }}>
          {choices.map((category) =>
            category.subCategories.length > 0 ? (
              <DropdownMenuSub key={category.id}>
                <DropdownMenuSubTrigger className="pl-8">
                  <CategoryIcon category={category} />
                  <TruncatedText text={category.name} />
                </DropdownMenuSubTrigger>
                <DropdownMenuSubContent>
                  {category.subCategories.map((subCategory) => (
                    <ChoiceItem
                      key={subCategory.id}
                      record={subCategory}
                      checked={selectedIds.includes(subCategory.id)}
                      onSelectChange={onSelectChange}
                    />
                  ))}
                </DropdownMenuSubContent>
              </DropdownMenuSub>
            ) : (
              <ChoiceItem
                key={category.id}
                record={category}
                checked={selectedIds.includes(category.id)}
                onSelectChange={onSelectChange}
              />
            ),
          )}
        </DropdownMenuContent>
      </DropdownMenu>
      <FormMessage>{error}</FormMessage>
    </FormItem>
  );
}
