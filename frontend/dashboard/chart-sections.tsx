import {
  ArrowDownNarrowWideIcon,
  ArrowUpWideNarrowIcon,
  ChartColumnIcon,
  ChartColumnStackedIcon,
} from "lucide-react";
import { useFormContext, useWatch } from "react-hook-form";
import {
  FormControl,
  FormField,
  FormItem,
  FormLabel,
  FormMessage,
} from "@/ui/form";
import { ExpandingSection } from "@/ui/expanding-section";
import { Input } from "@/ui/input";
import { Label } from "@/ui/label";
import { Switch } from "@/ui/switch";
import {
  RadioCards,
  SelectField,
  useSetFormValue,
  type RadioCardOption,
} from "./editor-fields";
import type { WidgetFormInput } from "./widget-form";
import { groupByFields, lineTypes } from "./widget.type";

const sortOptions: RadioCardOption[] = [
  {
    value: "Ascending",
    label: "Ascending",
    icon: <ArrowDownNarrowWideIcon className="size-4" />,
  },
  {
    value: "Descending",
    label: "Descending",
    icon: <ArrowUpWideNarrowIcon className="size-4" />,
  },
];

const stackOptions: RadioCardOption[] = [
  {
    value: "grouped",
    label: "Grouped",
    icon: <ChartColumnIcon className="size-4" />,
  },
  {
    value: "stacked",
    label: "Stacked",
    icon: <ChartColumnStackedIcon className="size-4" />,
  },
];

/** The order of a chart's labels or slices. */
export function SortCards() {
  const { control } = useFormContext<WidgetFormInput>();
  return (
    <FormField
      control={control}
      name="sortBy"
      render={({ field }) => (
        <FormItem>
          <FormLabel>Sort</FormLabel>
          <RadioCards
            value={field.value}
            onValueChange={field.onChange}
            options={sortOptions}
          />
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

/** How many labels, slices or rows to keep; an emptied field holds NaN, which is refused. */
export function LimitField() {
  const { control } = useFormContext<WidgetFormInput>();
  return (
    <FormField
      control={control}
      name="limit"
      render={({ field }) => (
        <FormItem>
          <FormLabel>Limit (Enter 0 to remove limit)</FormLabel>
          <FormControl>
            <Input
              type="number"
              placeholder="Limit"
              ref={field.ref}
              name={field.name}
              onBlur={field.onBlur}
              value={
                field.value === undefined || Number.isNaN(field.value)
                  ? ""
                  : field.value
              }
              onChange={(event) => field.onChange(event.target.valueAsNumber)}
            />
          </FormControl>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

/** The series of a bar or line chart: on or off, by which field, and how they are drawn. */
export function GroupingSection({ lineChart }: { lineChart: boolean }) {
  const { control } = useFormContext<WidgetFormInput>();
  const setValue = useSetFormValue();
  const groupBy = useWatch({ control, name: "groupBy" });
  const showStacking = !lineChart || groupBy?.lineType === "Area";

  return (
    <div className="grid gap-4 rounded-md border p-3">
      <div className="flex items-center justify-between">
        <Label htmlFor="enable-grouping">Enable grouping</Label>
        <Switch
          id="enable-grouping"
          checked={!!groupBy}
          onCheckedChange={(on) =>
            setValue(
              "groupBy",
              on ? { field: "Category", isStacked: false } : null,
            )
          }
        />
      </div>
      <ExpandingSection open={!!groupBy}>
        {groupBy && (
          <div className="grid gap-4 p-0.5">
            <SelectField
              name="groupBy.field"
              label="Field"
              placeholder="Select a field"
              options={groupByFields}
            />
            {lineChart && (
              <SelectField
                name="groupBy.lineType"
                label="Type"
                placeholder="Select a type"
                options={lineTypes}
              />
            )}
            {showStacking && (
              <RadioCards
                value={groupBy.isStacked ? "stacked" : "grouped"}
                onValueChange={(choice) =>
                  setValue("groupBy.isStacked", choice === "stacked")
                }
                options={stackOptions}
              />
            )}
          </div>
        )}
      </ExpandingSection>
    </div>
  );
}
