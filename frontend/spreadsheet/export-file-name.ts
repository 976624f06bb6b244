import { format } from "date-fns";

/**
 * The export's file name at the local moment `now`: "Pirm export ", the long US date with the
 * day's ordinal ("March 1st, 2027"), a blank, the 24-hour time as "HH.mm" and ".xlsx". A colon
 * is not allowed in Windows file names; a full stop is allowed everywhere.
 */
export function exportFileName(now: Date): string {
  return `Pirm export ${format(now, "MMMM do, yyyy HH.mm")}.xlsx`;
}
