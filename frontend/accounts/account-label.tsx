import type { Account } from "@/storage";
import { TruncatedText } from "@/ui/truncated-text";

/**
 * An account as "name (code)" in one line: a name too long for the room is cut with an
 * ellipsis (its title keeps it whole) and the currency code stays in view after it.
 */
export function AccountLabel({ account }: { account: Account }) {
  // The blank keeps the text "name (code)" for searches and screen readers; a flex row does not
  // draw a blank between its items, so the gap stands in for it.
  return (
    <span className="flex min-w-0 gap-1">
      <TruncatedText text={account.name} />{" "}
      <span className="shrink-0">({account.currency})</span>
    </span>
  );
}
