/** The workbook library's module, loaded on demand (it is large). */
export type ExcelJs = typeof import("exceljs");

/** Loads the workbook library on its first use only. */
export async function loadExcel(): Promise<ExcelJs> {
  const module = await import("exceljs");
  // The browser build is a CommonJS bundle, whose exports arrive as the default export.
  return (module as { default?: ExcelJs }).default ?? module;
}
