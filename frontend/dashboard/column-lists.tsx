import { PlusIcon, XIcon } from "lucide-react";
import { useFormContext, useWatch } from "react-hook-form";
import { Button } from "@/ui/button";
import { mergeClassNames } from "@/ui/merge-class-names";
import { SelectField, useSetFormValue } from "./editor-fields";
import {
  firstUnused,
  type ColumnEntry,
  type WidgetFormInput,
} from "./widget-form";
import { sortOrders, tableColumnNames, tableFields } from "./widget.type";

type ListName = "sortByColumns" | "groupByColumns";

// The message of the list as a whole (not one of its entries), and whether anything in it fails.
function useListState(name: ListName) {
  const { getFieldState, formState } = useFormContext<WidgetFormInput>();
  const state = getFieldState(name, formState);
  const error = state.error as
    { message?: string; root?: { message?: string } } | undefined;
  return {
    invalid: state.invalid,
    message: error?.message ?? error?.root?.message,
  };
}

function ListBox({
  name,
  title,
  canAdd,
  onAdd,
  children,
}: {
  name: ListName;
  title: string;
  canAdd: boolean;
  onAdd: () => void;
  children: React.ReactNode;
}) {
  const { invalid, message } = useListState(name);
  return (
    <div
      className={mergeClassNames(
        "grid gap-4 rounded-md border p-3",
        invalid && "border-destructive",
      )}
    >
      <div className="flex items-center justify-between">
        <span className="text-sm font-medium">{title}</span>
        {canAdd && (
          <Button
            type="button"
            variant="outline"
            size="icon"
            aria-label={`Add ${title.toLowerCase()} column`}
            onClick={onAdd}
          >
            <PlusIcon />
          </Button>
        )}
      </div>
      {children}
      {message && <p className="text-sm text-destructive">{message}</p>}
    </div>
  );
}

function RemoveButton({ onClick }: { onClick: () => void }) {
  return (
    <Button
      type="button"
      variant="ghost"
      size="icon"
      aria-label="Remove column"
      className="mt-[1.375rem]"
      onClick={onClick}
    >
      <XIcon />
    </Button>
  );
}

const isUsedBy = (entries: readonly ColumnEntry[]) => (name: string) =>
  entries.some((entry) => entry.column === name);

/** The columns a table or card is sorted by, first one first; each name at most once here. */
export function SortByColumnsList() {
  const { control } = useFormContext<WidgetFormInput>();
  const setValue = useSetFormValue();
  const entries = useWatch({ control, name: "sortByColumns" }) ?? [];
  const next = firstUnused(tableColumnNames, entries);

  return (
    <ListBox
      name="sortByColumns"
      title="Sort By"
      canAdd={next !== undefined}
      onAdd={() =>
        next &&
        setValue("sortByColumns", [
          ...entries,
          { column: next, order: "Ascending" },
        ])
      }
    >
      {entries.map((_, index) => (
        <div key={index} className="flex items-start gap-2">
          <SelectField
            name={`sortByColumns.${index}.column`}
            label="Column"
            placeholder="Select a column"
            options={tableColumnNames}
            disabled={isUsedBy(entries)}
            className="flex-1"
          />
          <SelectField
            name={`sortByColumns.${index}.order`}
            label="Order"
            placeholder="Select an order"
            options={sortOrders}
            className="w-36"
          />
          <RemoveButton
            onClick={() =>
              setValue(
                "sortByColumns",
                entries.filter((__, at) => at !== index),
              )
            }
          />
        </div>
      ))}
    </ListBox>
  );
}

/** The fields a table groups its rows by. */
export function GroupByColumnsList() {
  const { control } = useFormContext<WidgetFormInput>();
  const setValue = useSetFormValue();
  const entries = useWatch({ control, name: "groupByColumns" }) ?? [];
  const next = firstUnused(tableFields, entries);

  return (
    <ListBox
      name="groupByColumns"
      title="Group By"
      canAdd={next !== undefined}
      onAdd={() =>
        next && setValue("groupByColumns", [...entries, { column: next }])
      }
    >
      {entries.map((_, index) => (
        <div key={index} className="flex items-start gap-2">
          <SelectField
            name={`groupByColumns.${index}.column`}
            label="Column"
            placeholder="Select a column"
            options={tableFields}
            disabled={isUsedBy(entries)}
            className="flex-1"
          />
          <RemoveButton
            onClick={() =>
              setValue(
                "groupByColumns",
                entries.filter((__, at) => at !== index),
              )
            }
          />
        </div>
      ))}
    </ListBox>
  );
}
