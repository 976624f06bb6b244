import type { Workbook } from "exceljs";
import { loadExcel } from "./excel-library";

/** Reads an .xlsx file's bytes into a workbook; rejects when they hold none. */
export async function readWorkbook(bytes: ArrayBuffer): Promise<Workbook> {
  const excel = await loadExcel();
  const workbook = new excel.Workbook();
  await workbook.xlsx.load(bytes);
  return workbook;
}
