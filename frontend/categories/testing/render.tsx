// Test support: renders a piece of the categories feature the way the program hosts it: in the
// query cache's provider, under a route (so the route's `$accountId` is there), with the toasts.
import { render } from "@testing-library/react";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { Suspense, type ReactNode } from "react";
import { toast, Toaster } from "sonner";
import { afterEach, vi } from "vitest";

// The router restores the scroll position, which jsdom does not implement.
window.scrollTo = () => {};

// These tests wait on the real SQL service and the kit's pop-ups, which takes a while on a busy
// machine.
vi.setConfig({ testTimeout: 30_000 });

// Toasts outlive their toast area: a later test's area would show them again.
afterEach(() => {
  toast.dismiss();
});

/** Renders `ui` at `path`: "/" or "/<account id>". */
export async function renderInApp(ui: ReactNode, path = "/") {
  const queryClient = new QueryClient({
    defaultOptions: { queries: { retry: false } },
  });
  const root = createRootRoute({ component: Outlet });
  const page = () => <Suspense>{ui}</Suspense>;
  const router = createRouter({
    routeTree: root.addChildren([
      createRoute({ getParentRoute: () => root, path: "/", component: page }),
      createRoute({
        getParentRoute: () => root,
        path: "/$accountId",
        component: page,
      }),
    ]),
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  const view = render(
    <QueryClientProvider client={queryClient}>
      <RouterProvider router={router} />
      <Toaster />
    </QueryClientProvider>,
  );
  await router.load();
  return { ...view, queryClient, router };
}
