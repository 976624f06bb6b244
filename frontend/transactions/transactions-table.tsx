import {
  FlexRender,
  useTable,
  type Header,
  type Row,
  type SortingState,
} from "@tanstack/react-table";
import { useVirtualizer } from "@tanstack/react-virtual";
import { ArrowDownWideNarrowIcon, ArrowUpNarrowWideIcon } from "lucide-react";
import { memo, useCallback, useMemo, useRef, useState } from "react";
import type { Account } from "@/storage/schema";
import { mergeClassNames } from "@/ui/merge-class-names";
import {
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
} from "@/ui/table";
import { DeleteTransactionDialog } from "./delete-transaction-dialog";
import {
  columnLayout,
  defaultColumnLayout,
  tableFeaturesOfTransactions,
  tableMinWidth,
  textValuedColumns,
  transactionColumns,
  type RowActions,
} from "./transaction-columns";
import { TransactionDialogStore } from "./transaction-dialog-store";
import type { TransactionRow } from "./transaction-reads";
import { sortTransactions } from "./transaction-sort";

/**
 * A row's height until it has been rendered and measured: that of a row whose texts fit on one
 * line (its action buttons, the cells' padding and the border). A measured row of this height
 * leaves the places of the rows below it as they are, which would otherwise be worked out afresh
 * for the whole list.
 */
const ESTIMATED_ROW_HEIGHT = 53;
/** Rows rendered beyond each edge of the view. */
const OVERSCAN = 5;

const rowId = (row: TransactionRow) => row.id;

const layoutOf = (columnId: string) =>
  columnLayout[columnId] ?? defaultColumnLayout;

type Features = typeof tableFeaturesOfTransactions;

function SortableHeader({
  header,
}: {
  header: Header<Features, TransactionRow, unknown>;
}) {
  const { column } = header;
  const sorted = column.getIsSorted();
  const title = String(column.columnDef.header ?? "");
  if (!column.getCanSort()) return <>{title}</>;
  return (
    <button
      type="button"
      className="flex h-full w-full items-center justify-center gap-1"
      onClick={column.getToggleSortingHandler()}
    >
      {title}
      {sorted === "asc" && (
        <ArrowUpNarrowWideIcon className="size-4" aria-label="ascending" />
      )}
      {sorted === "desc" && (
        <ArrowDownWideNarrowIcon className="size-4" aria-label="descending" />
      )}
    </button>
  );
}

interface RowCellsProps {
  row: Row<Features, TransactionRow>;
  /** The columns the row was built with: cells are drawn afresh when they change. */
  columns: unknown;
}

/**
 * The cells of one drawn row. They depend only on the row's transaction and the columns, so a
 * row that merely moves (a transaction added above it) keeps what it has drawn.
 */
const RowCells = memo(
  function RowCells({ row }: RowCellsProps) {
    // A word too long for its column breaks anywhere: a column is as wide as its longest
    // unbreakable piece of text, so such a word would widen it over its neighbours.
    return row.getAllCells().map((cell) => (
      <TableCell
        key={cell.id}
        style={layoutOf(cell.column.id)}
        className="flex items-center justify-center text-center wrap-anywhere whitespace-normal"
      >
        <FlexRender cell={cell} />
      </TableCell>
    ));
  },
  (before, after) =>
    before.row.original === after.row.original &&
    before.columns === after.columns,
);

/**
 * The loaded transactions of an account with their own sort (on the loaded rows only). Only the
 * rows in view, and a few beyond each edge, are rendered; each is measured once drawn.
 */
export function TransactionsTable({
  transactions,
  account,
}: {
  transactions: TransactionRow[];
  account: Account;
}) {
  const [doomed, setDoomed] = useState<TransactionRow>();
  const [confirming, setConfirming] = useState(false);
  const actions = useMemo<RowActions>(
    () => ({
      edit: (row) => {
        const { setTransaction, setOpen } = TransactionDialogStore.getState();
        setTransaction(row);
        setOpen(true);
      },
      remove: (row) => {
        setDoomed(row);
        setConfirming(true);
      },
    }),
    [],
  );
  const textValued = textValuedColumns(transactions.at(0));
  const columns = useMemo(
    () => transactionColumns(account.currency, textValued, actions),
    [account.currency, textValued, actions],
  );
  const [sorting, setSorting] = useState<SortingState>([]);
  const sorted = useMemo(
    () => sortTransactions(transactions, sorting),
    [transactions, sorting],
  );

  const scroller = useRef<HTMLDivElement>(null);
  // A new key function makes the list measure every row's place afresh; only a new order needs that.
  const keyOf = useCallback((index: number) => sorted[index].id, [sorted]);
  // The program is not built with the React compiler, which is what this rule protects.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: sorted.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ESTIMATED_ROW_HEIGHT,
    getItemKey: keyOf,
    overscan: OVERSCAN,
    // Until the scroller is measured (after the first render), it is taken to be as high as the
    // window: the first render then draws the rows in view, and a few more that its measuring
    // drops, rather than none, which would cost the list a second render before its first paint.
    initialRect: { width: 0, height: window.innerHeight },
  });
  const items = virtualizer.getVirtualItems();
  // The table's rows are only those drawn: building its rows for the whole list would take longer
  // than reading the list.
  const drawn = useMemo(
    () => items.map((item) => sorted[item.index]),
    [items, sorted],
  );
  const table = useTable({
    features: tableFeaturesOfTransactions,
    columns,
    data: drawn,
    getRowId: rowId,
    manualSorting: true,
    state: { sorting },
    onSortingChange: setSorting,
  });
  const rows = table.getRowModel().rows;

  return (
    <>
      <div
        ref={scroller}
        data-slot="transactions-scroller"
        // A query container, so that the empty list's text can take the width in view.
        className="@container relative h-full w-full overflow-auto"
      >
        <Table className="grid" style={{ minWidth: tableMinWidth }}>
          <TableHeader className="sticky top-0 z-10 grid bg-background">
            {table.getHeaderGroups().map((group) => (
              <TableRow key={group.id} className="flex w-full">
                {group.headers.map((header) => (
                  <TableHead
                    key={header.id}
                    style={layoutOf(header.column.id)}
                    aria-sort={
                      header.column.getIsSorted() === "asc"
                        ? "ascending"
                        : header.column.getIsSorted() === "desc"
                          ? "descending"
                          : undefined
                    }
                    className="flex items-center justify-center text-center"
                  >
                    <SortableHeader header={header} />
                  </TableHead>
                ))}
              </TableRow>
            ))}
          </TableHeader>
          {sorted.length === 0 ? (
            <TableBody className="grid">
              <TableRow className="flex w-full hover:bg-transparent">
                {/* The table is wider than a small window: the text keeps to the part in view,
                    whichever way the table is scrolled sideways. */}
                <TableCell className="flex-1 px-0 py-10 text-muted-foreground">
                  <p className="sticky left-0 w-[100cqw] text-center whitespace-normal">
                    No transactions found.
                  </p>
                </TableCell>
              </TableRow>
            </TableBody>
          ) : (
            // Not the kit's body, which takes the border off its last row: of a list drawn in part,
            // that is the last row drawn, whose height would then differ from the same row's
            // further up. Only the list's own last row goes without.
            <tbody
              data-slot="table-body"
              className="relative grid"
              style={{ height: virtualizer.getTotalSize() }}
            >
              {items.map((item, at) => {
                const row = rows[at];
                return (
                  <TableRow
                    key={row.id}
                    data-index={item.index}
                    ref={virtualizer.measureElement}
                    className={mergeClassNames(
                      "absolute flex w-full",
                      item.index === sorted.length - 1 && "border-b-0",
                    )}
                    style={{ transform: `translateY(${item.start}px)` }}
                  >
                    <RowCells row={row} columns={columns} />
                  </TableRow>
                );
              })}
            </tbody>
          )}
        </Table>
      </div>
      <DeleteTransactionDialog
        transaction={doomed}
        open={confirming}
        onOpenChange={setConfirming}
        onDeleted={() => setDoomed(undefined)}
      />
    </>
  );
}
