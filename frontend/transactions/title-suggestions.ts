import { queryOptions } from "@tanstack/react-query";
import { appDb, QueryKeys } from "@/storage";
import { orderByEditDistance } from "./suggestion-order";
import { readTitlesLike } from "./transaction-reads";

/** The titles already used that contain the typed text; none, and no read, for an empty text. */
export const titleSuggestionsQuery = (text: string) =>
  queryOptions({
    queryKey: [QueryKeys.transaction, text],
    queryFn: () => (text === "" ? [] : readTitlesLike(appDb, text)),
    select: (titles: string[]) => orderByEditDistance(titles, text),
  });
