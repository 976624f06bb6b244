import { zodResolver } from "@hookform/resolvers/zod";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";
import { useForm, useWatch, type Resolver } from "react-hook-form";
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
  FormDescription,
  FormField,
  FormItem,
  FormLabel,
  FormMessage,
} from "@/ui/form";
import { Input } from "@/ui/input";
import { Switch } from "@/ui/switch";
import { GroupingSection, LimitField, SortCards } from "./chart-sections";
import { GroupByColumnsList, SortByColumnsList } from "./column-lists";
import { SelectField } from "./editor-fields";
import { TableColumnsPicker } from "./table-columns-picker";
import { WidgetDialogStore } from "./widget-dialog-store";
import { WidgetFiltersBox } from "./widget-filters-box";
import {
  widgetFormDefaults,
  widgetFormInput,
  widgetFormSchema,
  type WidgetFormInput,
  type WidgetFormOutput,
} from "./widget-form";
import { widgetListQuery } from "./widget-queries";
import { findFreeWidgetPosition } from "./widget-placement";
import { insertWidget, updateWidget } from "./widget-writes";
import {
  tableColumnNames,
  widgetTypes,
  xAxisFields,
  aggregationFunctions,
} from "./widget.type";

// The form holds members of every type the user visited, which no one type of the schema
// describes; the schema's output is the chosen type's configuration with the name.
const resolver = zodResolver(widgetFormSchema) as unknown as Resolver<
  WidgetFormInput,
  unknown,
  WidgetFormOutput
>;

function AggregationSelect() {
  return (
    <SelectField
      name="aggregationOption"
      label="Aggregation Function"
      placeholder="Select an aggregation function"
      options={aggregationFunctions}
    />
  );
}

function TypeSection({ type }: { type: string }) {
  switch (type) {
    case "Bar Chart":
    case "Line Chart":
      return (
        <>
          <SelectField
            name="xAxis"
            label="X Axis"
            placeholder="Select a field"
            options={xAxisFields}
          />
          <AggregationSelect />
          <GroupingSection lineChart={type === "Line Chart"} />
          <SortCards />
          <LimitField />
        </>
      );
    case "Pie Chart":
      return (
        <>
          <AggregationSelect />
          <SelectField
            name="groupByField"
            label="Group By"
            placeholder="Select a field"
            options={xAxisFields}
          />
          <SortCards />
          <LimitField />
        </>
      );
    case "Table":
      return (
        <>
          <TableColumnsPicker />
          <GroupByColumnsList />
          <SortByColumnsList />
          <LimitField />
        </>
      );
    case "Card":
      return (
        <>
          <SelectField
            name="displayValue"
            label="Display Value"
            placeholder="Select a column"
            options={tableColumnNames}
          />
          <SortByColumnsList />
        </>
      );
    default:
      return null;
  }
}

/**
 * The one dialog that adds a widget to the account's dashboard or edits the one in the store.
 * Closing it keeps what was typed; the form is filled afresh only when the store's widget
 * changes and after a save.
 */
export function WidgetDialog({ accountId }: { accountId: string }) {
  const { open, setOpen, editingWidget, setEditingWidget } =
    WidgetDialogStore();
  const queryClient = useQueryClient();
  const { data: widgets } = useQuery(widgetListQuery(accountId));
  const form = useForm<WidgetFormInput, unknown, WidgetFormOutput>({
    resolver,
    defaultValues: editingWidget
      ? widgetFormInput(editingWidget)
      : widgetFormDefaults,
  });
  const { reset, setValue, getValues } = form;
  // Each filling of the form draws its fields afresh. A field still drawn from the values before
  // (the grouping section as it closes) would register again under the new values and bring back
  // a member of the old ones: a grouping with no field.
  const [filling, setFilling] = useState(0);
  const fill = useCallback(
    (values: WidgetFormInput, options?: { keepDefaultValues: boolean }) => {
      reset(values, options);
      setFilling((count) => count + 1);
    },
    [reset],
  );

  useEffect(() => {
    if (editingWidget) {
      // The reset renders the form again in any case; the new key must come in that same render,
      // before an old field renders under the new values.
      // eslint-disable-next-line react-hooks/set-state-in-effect
      fill(widgetFormInput(editingWidget), { keepDefaultValues: true });
    } else {
      fill(widgetFormDefaults);
    }
  }, [editingWidget, fill]);

  const type = useWatch({ control: form.control, name: "type" });

  // A section's lists start empty the first time it is shown.
  useEffect(() => {
    const lists = {
      Table: ["tableColumns", "groupByColumns", "sortByColumns"],
      Card: ["sortByColumns"],
    } as const;
    for (const name of lists[type as keyof typeof lists] ?? []) {
      if (getValues(name) === undefined) setValue(name, []);
    }
  }, [type, getValues, setValue]);

  const save = async ({ name, ...config }: WidgetFormOutput) => {
    const stored = { ...config, name };
    try {
      if (editingWidget) {
        await updateWidget(editingWidget, name, stored);
      } else {
        await insertWidget(
          accountId,
          name,
          stored,
          findFreeWidgetPosition(widgets),
        );
      }
    } catch {
      toast.error("An error occurred while trying to create widget.");
      return;
    }
    await queryClient.invalidateQueries({ queryKey: [QueryKeys.widget] });
    toast.success("Widget has been added successfully");
    fill(widgetFormDefaults);
    // The next edit fills the form afresh, even of this same widget.
    setEditingWidget(undefined);
    setOpen(false);
  };

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent className="sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>Add Widget</DialogTitle>
          <DialogDescription>Create a new widget</DialogDescription>
        </DialogHeader>
        <Form {...form}>
          <form
            key={filling}
            className="grid gap-4"
            onSubmit={(event) => void form.handleSubmit(save)(event)}
          >
            <FormField
              control={form.control}
              name="name"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Name</FormLabel>
                  <FormControl>
                    <Input placeholder="Name" {...field} />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <SelectField
              name="type"
              label="Widget Type"
              placeholder="Select a widget type"
              options={widgetTypes}
            />
            <TypeSection type={type} />
            <WidgetFiltersBox />
            <FormField
              control={form.control}
              name="convertToAbsolute"
              render={({ field }) => (
                <FormItem className="flex items-center justify-between gap-4 rounded-lg border p-3">
                  <div className="grid gap-1">
                    <FormLabel>Convert to Absolute Value</FormLabel>
                    <FormDescription>
                      Converts the amount for each transaction to a positive
                      number (before aggregation)
                    </FormDescription>
                  </div>
                  <FormControl>
                    <Switch
                      checked={field.value}
                      onCheckedChange={field.onChange}
                    />
                  </FormControl>
                </FormItem>
              )}
            />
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
