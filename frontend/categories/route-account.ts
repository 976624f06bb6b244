import { useParams } from "@tanstack/react-router";

/** The route's `$accountId`, read without requiring it: the empty id (which matches nothing) when there is none. */
export function useRouteAccountId(): string {
  return useParams({ strict: false }).accountId ?? "";
}
