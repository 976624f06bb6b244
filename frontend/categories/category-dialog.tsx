import { zodResolver } from "@hookform/resolvers/zod";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useForm } from "react-hook-form";
import { toast } from "sonner";
import { QueryKeys } from "@/storage/query-keys";
import { Button } from "@/ui/button";
import {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/ui/dialog";
import {
  Form,
  FormControl,
  FormField,
  FormItem,
  FormLabel,
  FormMessage,
} from "@/ui/form";
import { Input } from "@/ui/input";
import { Label } from "@/ui/label";
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/ui/select";
import { Switch } from "@/ui/switch";
import { CategoryDialogStore } from "./category-dialog-store";
import {
  categoryFormSchema,
  emptyCategoryForm,
  type CategoryFormValues,
} from "./category-form-schema";
import { allCategoriesQuery } from "./category-queries";
import { addCategory, updateCategory } from "./category-writes";
import { dataUrlToFile, fileToDataUrl } from "./icon-file";
import { IconField } from "./icon-field";

/** The one dialog that adds a category or sub-category to `accountId`, or edits one. */
export function CategoryDialog({ accountId }: { accountId: string }) {
  const open = CategoryDialogStore((state) => state.open);
  const setOpen = CategoryDialogStore((state) => state.setOpen);
  const category = CategoryDialogStore((state) => state.category);
  const setCategory = CategoryDialogStore((state) => state.setCategory);
  const queryClient = useQueryClient();
  const { data: allCategories = [] } = useQuery({
    ...allCategoriesQuery(),
    throwOnError: true,
  });
  const parents = allCategories.filter(
    (candidate) => candidate.accountId === accountId,
  );
  // The switch keeps its position across openings and saves; it only shows as on while the
  // account has a category to nest under.
  const [nestRequested, setNestRequested] = useState(false);
  const nesting = nestRequested && parents.length > 0;

  const form = useForm<CategoryFormValues>({
    resolver: zodResolver(categoryFormSchema),
    defaultValues: emptyCategoryForm,
  });

  useEffect(() => {
    if (!category) {
      form.reset(emptyCategoryForm);
      return;
    }
    form.reset({
      ...emptyCategoryForm,
      name: category.name,
      file: category.icon ? dataUrlToFile(category.icon, category.name) : null,
    });
  }, [category, form]);

  // A parent chosen in one account is never offered to another.
  useEffect(() => {
    form.setValue("parentCategory", null);
  }, [accountId, form]);

  async function save(values: CategoryFormValues) {
    try {
      const icon = values.file ? await fileToDataUrl(values.file) : null;
      if (category) {
        await updateCategory(category, { name: values.name, icon });
      } else {
        await addCategory({
          name: values.name,
          icon,
          accountId,
          parentCategory: nesting ? values.parentCategory : null,
        });
      }
    } catch {
      toast.error("An error occurred while trying trying to add category.");
      return;
    }
    toast.success(
      category
        ? `${values.name} has been updated.`
        : `${values.name} has been added successfully`,
    );
    setCategory(undefined);
    form.reset(emptyCategoryForm);
    void queryClient.invalidateQueries({ queryKey: [QueryKeys.category] });
    setOpen(false);
  }

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent>
        <Form {...form}>
          <form
            className="grid gap-4"
            onSubmit={(event) => void form.handleSubmit(save)(event)}
          >
            <DialogHeader>
              <DialogTitle>{category ? "Edit" : "Add"} Category</DialogTitle>
              <DialogDescription>
                {category
                  ? "Update an existing category"
                  : "Create a new category"}
              </DialogDescription>
            </DialogHeader>
            <FormField
              control={form.control}
              name="name"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Category Name</FormLabel>
                  <FormControl>
                    <Input placeholder="Category Name" {...field} />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <FormField
              control={form.control}
              name="file"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Icon</FormLabel>
                  <IconField
                    value={field.value}
                    onChange={field.onChange}
                    inputRef={field.ref}
                  />
                  <FormMessage />
                </FormItem>
              )}
            />
            {!category && (
              <div className="grid gap-4 rounded-md border p-4">
                <div className="flex items-center justify-between gap-2">
                  <Label htmlFor="enable-subcategory" className="font-normal">
                    Add as sub-category
                  </Label>
                  <Switch
                    id="enable-subcategory"
                    checked={nesting}
                    disabled={parents.length === 0}
                    onCheckedChange={(checked) => {
                      setNestRequested(checked);
                      form.setValue("parentCategory", null);
                    }}
                  />
                </div>
                {nesting && (
                  <FormField
                    control={form.control}
                    name="parentCategory"
                    render={({ field }) => (
                      <FormItem>
                        <Select
                          value={field.value ?? ""}
                          onValueChange={(value) =>
                            field.onChange(value || null)
                          }
                        >
                          <FormControl>
                            <SelectTrigger
                              ref={field.ref}
                              className="w-full"
                              aria-label="Main category"
                            >
                              <SelectValue placeholder="Select a main category" />
                            </SelectTrigger>
                          </FormControl>
                          <SelectContent>
                            {parents.map((parent) => (
                              <SelectItem key={parent.id} value={parent.id}>
                                {parent.name}
                              </SelectItem>
                            ))}
                          </SelectContent>
                        </Select>
                        <FormMessage />
                      </FormItem>
                    )}
                  />
                )}
              </div>
            )}
            <DialogFooter>
              <DialogClose asChild>
                <Button variant="outline">Cancel</Button>
              </DialogClose>
              <Button loading={form.formState.isSubmitting}>Save</Button>
            </DialogFooter>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}
