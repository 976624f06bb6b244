import type { Account } from "@/storage";
import { TruncatedText } from "@/ui/truncated-text";

/**
 * An account as "name (code)" in one line: a name too long for the room is cut with an
 * ellipsis (its title keeps it whole) and the currency code stays in view after it.
 */
export function AccountLabel({ account }: { account: Account }) {
  return (
    <span className="flex min-w-0">
      <TruncatedText text={account.name} />
      {/* Pre-formatted: the blank opens the span, and a line's leading blank is dropped. */}
      <span className="shrink-0 whitespace-pre">{` (${account.currency})`}</span>
    </span>
  );
}
