import {
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
} from "@/ui/table";
import { formatTableCell } from "./widget-display";

/**
 * The table of a table widget: one column per entry of `columns`, in order, under a header that
 * stays in view while the rows scroll. Columns the rows carry only for sorting are not shown.
 */
export function TableBodyView({
  columns,
  rows,
  height,
}: {
  columns: readonly string[];
  rows: readonly Record<string, unknown>[];
  height: number;
}) {
  return (
    <div className="h-full w-full">
      <div className="w-full overflow-auto" style={{ height }}>
        <Table>
          <TableHeader className="sticky top-0 bg-card">
            <TableRow>
              {columns.map((column) => (
                <TableHead key={column} className="text-center">
                  {column}
                </TableHead>
              ))}
            </TableRow>
          </TableHeader>
          <TableBody>
            {rows.map((row, index) => (
              <TableRow key={index}>
                {columns.map((column) => (
                  <TableCell key={column} className="text-center">
                    {formatTableCell(column, row[column])}
                  </TableCell>
                ))}
              </TableRow>
            ))}
          </TableBody>
        </Table>
      </div>
    </div>
  );
}
