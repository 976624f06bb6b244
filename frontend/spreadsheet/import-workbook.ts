import type { Workbook } from "exceljs";
import { loadExcel } from "./excel-library";

/**
 * Reads an .xlsx file's bytes into a workbook; rejects when they hold none, and when the workbook
 * read yields no sheet (the reader takes any zip, and skips a sheet whose part is missing).
 */
export async function readWorkbook(bytes: ArrayBuffer): Promise<Workbook> {
  const excel = await loadExcel();
  const workbook = new excel.Workbook();
  await workbook.xlsx.load(bytes);
  if (workbook.worksheets.length === 0) {
    throw new Error("The workbook holds no sheet.");
  }
  return workbook;
}
