import {
  createColumnHelper,
  rowSortingFeature,
  tableFeatures,
} from "@tanstack/react-table";
import { CheckIcon, PenIcon, Trash2Icon, XIcon } from "lucide-react";
import type { CSSProperties } from "react";
import { CategoryIcon } from "@/categories/category-icon";
import { Button } from "@/ui/button";
import { mergeClassNames } from "@/ui/merge-class-names";
import { formatDay } from "./date-picker";
import { formatMoney } from "./money";
import type { TransactionRow } from "./transaction-reads";
import { categoryText } from "./transaction-sort";

// The table holds the sort state and draws the headers and the rows in view; `sortTransactions`
// orders the whole list.
export const tableFeaturesOfTransactions = tableFeatures({ rowSortingFeature });
type Features = typeof tableFeaturesOfTransactions;
const helper = createColumnHelper<Features, TransactionRow>();

const orNone = (text: string | null) => (text ? text : "--");

/** Each column's width: 150 px by default; Title and Description take the free width. */
export const columnLayout: Record<string, CSSProperties> = {
  title: { flex: "1 0 150px" },
  description: { flex: "1 0 150px" },
  category: { flex: "0 0 240px" },
};
export const defaultColumnLayout: CSSProperties = { flex: "0 0 150px" };
export const tableMinWidth = 8 * 150 + 240;

export interface RowActions {
  edit: (row: TransactionRow) => void;
  remove: (row: TransactionRow) => void;
}

function Money({
  amount,
  currency,
  coloured,
}: {
  amount: number;
  currency: string;
  coloured: boolean;
}) {
  return (
    <span
      className={mergeClassNames(
        coloured && amount > 0 && "text-green-500",
        coloured && amount < 0 && "text-destructive",
      )}
    >
      {formatMoney(amount, currency)}
    </span>
  );
}

// The columns whose first sort direction follows the kind of their value in the newest row.
const directedByFirstRow = ["date", "title", "description", "payee"] as const;

/**
 * The ids of the columns whose value in the newest transaction (`first`) is text, joined by
 * commas. The columns depend on `first` only through this, so a new newest transaction whose
 * values are of the same kinds leaves the columns, and the drawn rows' cells, as they are.
 */
export function textValuedColumns(first: TransactionRow | undefined): string {
  return directedByFirstRow
    .filter((id) => typeof first?.[id] === "string")
    .join(",");
}

/**
 * The table's columns for an account's currency. A column sorts first ascending when its value
 * in the newest transaction is text (`textValued`, from `textValuedColumns`), otherwise first
 * descending.
 */
export function transactionColumns(
  currency: string,
  textValued: string,
  actions: RowActions,
) {
  const texts = textValued.split(",");
  const descFirst = (id: (typeof directedByFirstRow)[number]) =>
    !texts.includes(id);
  return helper.columns([
    helper.accessor("date", {
      header: "Date",
      cell: (info) => formatDay(info.getValue()),
      sortDescFirst: descFirst("date"),
    }),
    helper.accessor("title", {
      header: "Title",
      sortDescFirst: descFirst("title"),
    }),
    helper.accessor("description", {
      header: "Description",
      cell: (info) => orNone(info.getValue()),
      sortDescFirst: descFirst("description"),
    }),
    helper.accessor(categoryText, {
      id: "category",
      header: "Category",
      cell: ({ row: { original } }) => {
        const shown = original.subCategory ?? original.category;
        if (!original.category || !shown) return "--";
        return (
          <span className="flex items-center justify-center gap-2">
            <CategoryIcon category={shown} />
            {categoryText(original)}
          </span>
        );
      },
      sortDescFirst: false,
    }),
    helper.accessor("payee", {
      header: "Payee",
      cell: (info) => orNone(info.getValue()),
      sortDescFirst: descFirst("payee"),
    }),
    helper.accessor("isTemporary", {
      id: "temporary",
      header: "Temporary",
      cell: (info) =>
        info.getValue() ? (
          <CheckIcon className="size-4" aria-label="Temporary" />
        ) : (
          <XIcon className="size-4" aria-label="Not temporary" />
        ),
      sortDescFirst: true,
    }),
    helper.accessor("amount", {
      header: "Amount",
      cell: (info) => (
        <Money amount={info.getValue()} currency={currency} coloured />
      ),
      sortDescFirst: true,
    }),
    helper.accessor("balance", {
      header: "Balance",
      cell: (info) => (
        <Money amount={info.getValue()} currency={currency} coloured={false} />
      ),
      sortDescFirst: true,
    }),
    helper.display({
      id: "row-action",
      header: "",
      cell: ({ row: { original } }) => (
        <span className="flex items-center justify-center">
          <Button
            variant="ghost"
            size="icon"
            aria-label="Edit"
            onClick={() => actions.edit(original)}
          >
            <PenIcon />
          </Button>
          <Button
            variant="ghost"
            size="icon"
            aria-label="Delete"
            onClick={() => actions.remove(original)}
          >
            <Trash2Icon />
          </Button>
        </span>
      ),
    }),
  ]);
}
