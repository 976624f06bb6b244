import { queryOptions } from "@tanstack/react-query";
import { readStoredToken } from "./credential-store";
import { lookUpBackup } from "./drive";
import type { StoredToken } from "./sign-in";

/** The stored sign-in record; a store that is not running is reported at once, not retried. */
export const signInRecordQueryOptions = () =>
  queryOptions({
    queryKey: ["sign-in", "google_token"],
    queryFn: readStoredToken,
    retry: false,
  });

/** The newest backup file, looked up afresh for every sign-in record. */
export const backupLookupQueryOptions = (
  apiHost: string,
  record: StoredToken | null,
) =>
  queryOptions({
    queryKey: ["backup", apiHost, record],
    queryFn: () =>
      record?.accessToken
        ? lookUpBackup({ apiHost, accessToken: record.accessToken })
        : null,
  });
