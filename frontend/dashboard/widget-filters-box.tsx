import { ArrowLeftRightIcon, PlusIcon, XIcon } from "lucide-react";
import { Suspense } from "react";
import { useFormContext, useWatch } from "react-hook-form";
import { CategoryMultiSelect } from "@/categories/category-multi-select";
import { Button } from "@/ui/button";
import {
  FormControl,
  FormField,
  FormItem,
  FormLabel,
  FormMessage,
} from "@/ui/form";
import { Input } from "@/ui/input";
import { Toggle } from "@/ui/toggle";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/ui/tooltip";
import { DateFilterValuePicker } from "./date-filter-value-picker";
import { SelectField, useSetFormValue } from "./editor-fields";
import {
  newFilter,
  operatorsOf,
  withField,
  type FilterInput,
  type WidgetFormInput,
} from "./widget-form";
import { filterFields } from "./widget.type";

function FilterValue({ index }: { index: number }) {
  const { control, getFieldState, formState } =
    useFormContext<WidgetFormInput>();
  const setValue = useSetFormValue();
  const path = `filters.${index}.value` as const;
  const field = useWatch({ control, name: `filters.${index}.field` });

  if (field === "Category") {
    return (
      <FormField
        control={control}
        name={path}
        render={({ field: value }) => {
          const ids = Array.isArray(value.value)
            ? (value.value as string[])
            : [];
          return (
            <CategoryMultiSelect
              label=""
              selectedIds={ids}
              error={getFieldState(path, formState).error?.message}
              onSelectChange={(id, checked) =>
                setValue(
                  path,
                  checked ? [...ids, id] : ids.filter((each) => each !== id),
                )
              }
            />
          );
        }}
      />
    );
  }
  return (
    <FormField
      control={control}
      name={path}
      render={({ field: value }) =>
        field === "Date" ? (
          <DateFilterValuePicker
            value={value.value}
            onChange={value.onChange}
          />
        ) : (
          <FormControl>
            <Input
              ref={value.ref}
              name={value.name}
              onBlur={value.onBlur}
              value={typeof value.value === "string" ? value.value : ""}
              onChange={(event) => value.onChange(event.target.value)}
            />
          </FormControl>
        )
      }
    />
  );
}

/** One filter: its field, its operator, its value with the reversing toggle, and its removal. */
export function WidgetFilterRow({
  index,
  onRemove,
}: {
  index: number;
  onRemove: () => void;
}) {
  const { control, getValues } = useFormContext<WidgetFormInput>();
  const setValue = useSetFormValue();
  const field = useWatch({ control, name: `filters.${index}.field` });
  const isCategory = field === "Category";

  return (
    <div className="grid grid-cols-4 items-start gap-2">
      <SelectField
        name={`filters.${index}.field`}
        label="Field"
        placeholder="Select a field"
        options={filterFields}
        onValueChange={(next) =>
          setValue(
            `filters.${index}`,
            withField(getValues(`filters.${index}`), next),
          )
        }
      />
      <SelectField
        name={`filters.${index}.operator`}
        label="Operator"
        placeholder="Select an operator"
        options={operatorsOf(field)}
      />
      <FormField
        control={control}
        name={`filters.${index}.reverseFilter`}
        render={({ field: reverse }) => (
          <FormItem className="col-span-2">
            <FormLabel>Value</FormLabel>
            <div className="flex items-start gap-2">
              <div className="flex min-w-0 flex-1">
                <Suspense>
                  <FilterValue index={index} />
                </Suspense>
              </div>
              <Tooltip>
                <TooltipTrigger asChild>
                  <Toggle
                    variant="outline"
                    aria-label="Reverse Condition"
                    pressed={reverse.value}
                    onPressedChange={reverse.onChange}
                  >
                    <ArrowLeftRightIcon />
                  </Toggle>
                </TooltipTrigger>
                <TooltipContent>Reverse Condition</TooltipContent>
              </Tooltip>
              <Button
                type="button"
                variant="ghost"
                size="icon"
                aria-label="Remove filter"
                onClick={onRemove}
              >
                <XIcon />
              </Button>
            </div>
            {!isCategory && <FilterValueMessage index={index} />}
          </FormItem>
        )}
      />
    </div>
  );
}

function FilterValueMessage({ index }: { index: number }) {
  const { getFieldState, formState } = useFormContext<WidgetFormInput>();
  const error = getFieldState(`filters.${index}.value`, formState).error;
  return <FormMessage>{error?.message}</FormMessage>;
}

/** The widget's filters, all of which must hold. */
export function WidgetFiltersBox() {
  const { control } = useFormContext<WidgetFormInput>();
  const setValue = useSetFormValue();
  const filters: FilterInput[] = useWatch({ control, name: "filters" }) ?? [];

  return (
    <div className="grid gap-4 rounded-md border p-3">
      <div className="flex items-center justify-between">
        <span className="text-sm font-medium">Filters</span>
        <Button
          type="button"
          variant="outline"
          size="icon"
          aria-label="Add filter"
          onClick={() => setValue("filters", [...filters, newFilter()])}
        >
          <PlusIcon />
        </Button>
      </div>
      {filters.map((_, index) => (
        <WidgetFilterRow
          key={index}
          index={index}
          onRemove={() =>
            setValue(
              "filters",
              filters.filter((__, at) => at !== index),
            )
          }
        />
      ))}
    </div>
  );
}
