/**
 * The most characters a text may hold when it comes from a file the user picks (a workbook to
 * import, a backup to restore): a transaction's title, description or payee, or the name of an
 * account, a category, a sub-category or a widget. Far beyond anything typed by hand, it keeps a
 * text that a page shows whole, such as a title in the transactions table, small enough to lay
 * out; a longer one is refused with the row or record that holds it.
 */
export const MAX_TEXT_LENGTH = 10_000;
