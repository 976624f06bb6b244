import { useSuspenseQuery } from "@tanstack/react-query";
import { ChevronDownIcon } from "lucide-react";
import { useResizeObserver } from "use-resize-observer";
import { CategoryIcon } from "@/categories/category-icon";
import {
  categoryChoicesQuery,
  type CategoryWithSubCategories,
} from "@/categories/category-queries";
import { useRouteAccountId } from "@/categories/route-account";
import { Button } from "@/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from "@/ui/dropdown-menu";
import { FormControl, FormItem, FormLabel, FormMessage } from "@/ui/form";
import { TruncatedText } from "@/ui/truncated-text";

export interface CategoryChoice {
  categoryId: string;
  subCategoryId: string | null;
}

/**
 * The name the picker shows: walking the categories in order, and within each its
 * sub-categories before the category itself, the first sub-category or category chosen.
 */
export function chosenName(
  choices: readonly CategoryWithSubCategories[],
  categoryId: string | null,
  subCategoryId: string | null,
): string | undefined {
  for (const category of choices) {
    const sub = category.subCategories.find(({ id }) => id === subCategoryId);
    if (sub) return sub.name;
    if (category.id === categoryId) return category.name;
  }
  return undefined;
}

/**
 * The single choice of a category, or of a sub-category, of the route's account. A category
 * with sub-categories offers only those. Waits (suspends) for the account's categories.
 */
export function CategoryPicker({
  selectedCategoryId,
  selectedSubcategoryId,
  onSelect,
  errorMessage,
}: {
  selectedCategoryId: string | null;
  selectedSubcategoryId: string | null;
  onSelect: (choice: CategoryChoice) => void;
  errorMessage?: string;
}) {
  const accountId = useRouteAccountId();
  const { data: choices } = useSuspenseQuery(categoryChoicesQuery(accountId));
  const { ref, width = 0 } = useResizeObserver<HTMLButtonElement>();
  const name = chosenName(choices, selectedCategoryId, selectedSubcategoryId);

  return (
    <FormItem>
      <FormLabel>Category</FormLabel>
      <DropdownMenu modal>
        <DropdownMenuTrigger asChild disabled={choices.length === 0}>
          <FormControl>
            <Button
              ref={ref}
              variant="outline"
              className="w-full min-w-0 justify-between font-normal"
            >
              <TruncatedText text={name ?? "Select a category"} />
              <ChevronDownIcon className="opacity-50" />
            </Button>
          </FormControl>
        </DropdownMenuTrigger>
        <DropdownMenuContent style={{ width: width + 24 }}>
          {choices.map((category) =>
            category.subCategories.length > 0 ? (
              <DropdownMenuSub key={category.id}>
                <DropdownMenuSubTrigger>
                  <CategoryIcon category={category} />
                  <TruncatedText text={category.name} />
                </DropdownMenuSubTrigger>
                <DropdownMenuSubContent>
                  {category.subCategories.map((sub) => (
                    <DropdownMenuItem
                      key={sub.id}
                      onSelect={() =>
                        onSelect({
                          categoryId: category.id,
                          subCategoryId: sub.id,
                        })
                      }
                    >
                      <CategoryIcon category={sub} />
                      <TruncatedText text={sub.name} />
                    </DropdownMenuItem>
                  ))}
                </DropdownMenuSubContent>
              </DropdownMenuSub>
            ) : (
              <DropdownMenuItem
                key={category.id}
                onSelect={() =>
                  onSelect({ categoryId: category.id, subCategoryId: null })
                }
              >
                <CategoryIcon category={category} />
                <TruncatedText text={category.name} />
              </DropdownMenuItem>
            ),
          )}
        </DropdownMenuContent>
      </DropdownMenu>
      <FormMessage>{errorMessage}</FormMessage>
    </FormItem>
  );
}
