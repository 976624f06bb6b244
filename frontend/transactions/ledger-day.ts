/**
 * 00:00:00.000 local time on the day `moment` falls on, as a new date value; `moment` is left
 * as it is. Every day chosen in the page is stored as this instant, so one day means one `date`.
 */
export function startOfLocalDay(moment: Date = new Date()): Date {
  const day = new Date(moment);
  day.setHours(0, 0, 0, 0);
  return day;
}
