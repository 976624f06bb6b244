import { QueryClient } from "@tanstack/react-query";

/**
 * The page's query cache: every result is stale as soon as it arrives (so a view that comes into
 * view, a regained focus or a returning network reloads it), a failed load is tried three more
 * times after 1, 2 and 4 seconds, writes are never retried, and a result no view uses is dropped
 * after 5 minutes.
 */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: 0,
        retry: 3,
        retryDelay: (failures) => 1000 * 2 ** failures,
        gcTime: 5 * 60 * 1000,
        refetchOnMount: true,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
      },
      mutations: { retry: false },
    },
  });
}

export const queryClient = createQueryClient();
