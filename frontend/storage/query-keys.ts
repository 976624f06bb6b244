/**
 * The first element of every query-cache key of the records. After it a key carries every value
 * its query depends on, so that two queries that load different data never share a key; a write
 * invalidates by one of these prefixes or the whole cache.
 */
export const QueryKeys = {
  account: "account",
  category: "category",
  transaction: "transaction",
  widget: "widget",
} as const;
