// The imported rows placed by the ledger rule, as the import writes them and as its review checks
// that they can be stored.
import { startOfLocalDay } from "@/transactions/ledger-day";
import type { ImportRow } from "./import-row";

/** An imported transaction, placed by the ledger rule among the account's imported ones. */
export interface PreparedRow extends Omit<ImportRow, "date"> {
  id: string;
  /** The local midnight of the day that holds the row's instant. */
  date: Date;
  /** Its position among the imported rows of its day, from 0. */
  dayOrder: number;
  balance: number;
  /** Its place in the rows given. */
  source: number;
}

/**
 * The rows in ledger order: sorted by instant (stably, so rows of one instant keep their sheet
 * order), each on the local day of its instant, numbered within the day from 0 and carrying
 * the running sum of the amounts from 0.
 */
export function prepareRows(
  rows: readonly ImportRow[],
  createId: () => string,
): PreparedRow[] {
  const sorted = rows
    .map((row, source) => ({ row, source }))
    .sort((a, b) => a.row.date.getTime() - b.row.date.getTime());
  const prepared: PreparedRow[] = [];
  for (const { row, source } of sorted) {
    const previous = prepared.at(-1);
    const date = startOfLocalDay(row.date);
    const sameDay = previous?.date.getTime() === date.getTime();
    // Written out rather than spread from `row`: spreading it and then replacing `date` took ten
    // times as long, measured, which a sheet of 400,000 rows pays for in seconds.
    prepared.push({
      title: row.title,
      description: row.description,
      payee: row.payee,
      isTemporary: row.isTemporary,
      amount: row.amount,
      categoryId: row.categoryId,
      subCategoryId: row.subCategoryId,
      id: createId(),
      date,
      dayOrder: previous && sameDay ? previous.dayOrder + 1 : 0,
      balance: previous ? previous.balance + row.amount : row.amount,
      source,
    });
  }
  return prepared;
}
