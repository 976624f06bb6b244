import { asc, eq } from "drizzle-orm";
import { accounts, appDb, transactions } from "@/storage";
import { saveToDownloads } from "./downloads";
import { exportFileName } from "./export-file-name";
import { loadExcel } from "./excel-library";
import { buildExportWorkbook, type AccountToExport } from "./export-workbook";

/** An account's transactions with their category and sub-category, in ledger order. */
function readTransactions(accountId: string) {
  return appDb.query.transactions.findMany({
    where: eq(transactions.accountId, accountId),
    orderBy: [asc(transactions.date), asc(transactions.order)],
    with: { category: true, subCategory: true },
  });
}

export type ExportOutcome = "exported" | "no-accounts";

/**
 * Writes every account's transactions into one workbook in the Downloads folder, named after
 * the local moment `now()` gives once the workbook is built. Reads only; one statement for the
 * accounts and one per account. Answers "no-accounts", writing nothing, when there is none.
 */
export async function exportAllAccounts(
  now: () => Date = () => new Date(),
): Promise<ExportOutcome> {
  const accountRows = await appDb.select().from(accounts);
  if (accountRows.length === 0) return "no-accounts";
  const excel = await loadExcel();
  const sheets: AccountToExport[] = [];
  for (const account of accountRows) {
    sheets.push({ account, transactions: await readTransactions(account.id) });
  }
  const workbook = buildExportWorkbook(excel, sheets);
  const bytes = new Uint8Array(await workbook.xlsx.writeBuffer());
  await saveToDownloads(exportFileName(now()), bytes);
  return "exported";
}
