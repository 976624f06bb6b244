/** The four links of an account's pages, by their text and target. */
export const accountLinkTargets = {
  Dashboard: "/$accountId",
  Transactions: "/$accountId/transactions",
  Categories: "/$accountId/categories",
  Settings: "/$accountId/settings",
} as const;

export type AccountLinkText = keyof typeof accountLinkTargets;

/**
 * The text of the account link whose target is the address, the account's id put back as the
 * route parameter; the empty text when no link matches.
 */
export function sidebarValue(pathname: string, accountId: string): string {
  // A replacer function, so that "$" in the text is not read as a replacement pattern.
  const route = pathname.replace(accountId, () => "$accountId");
  const match = Object.entries(accountLinkTargets).find(
    ([, target]) => target === route,
  );
  return match ? match[0] : "";
}
