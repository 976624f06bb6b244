import { useParams } from "@tanstack/react-router";

/** The route's `$accountId`, read without requiring it: the empty id (which matches nothing) when there is none. */
export function useRouteAccountId(): string {
  // Read loosely: this is used both under the account routes and outside them.
  const params: unknown = useParams({ strict: false });
  return (params as { accountId?: string }).accountId ?? "";
}
