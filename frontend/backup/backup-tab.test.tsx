import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Toaster } from "sonner";
import { afterEach, beforeEach, expect, it } from "vitest";
import "@/ui/test-dom";
import { BackupTab } from "./backup-tab";
import type { GoogleSettings } from "./google-settings";

// The tab's sign-in as the build's Google settings allow it, over a bridge that answers the
// credential store with no record and notes every address it is asked to open.

const built: GoogleSettings = {
  authorizationEndpoint: "https://accounts.example/o/oauth2/v2/auth",
  clientId: "client-1",
  redirectPage: "https://pirm.example/auth",
  apiHost: "https://apis.example",
};

const notSetUp =
  "Signing in to Google Drive is not set up in this build: it needs an OAuth client id and a redirect page set when the program is built.";

let opened: string[];

beforeEach(() => {
  opened = [];
  window.__PIRM_INTERNALS__ = {
    invoke: (key, args) => {
      if (key === "plugin:opener|open_url") {
        opened.push((args as { url: string }).url);
      }
      return Promise.resolve(key === "plugin:event|listen" ? 1 : null);
    },
    registerCallback: () => 1,
    unregisterCallback: () => {},
  };
});

afterEach(() => {
  delete window.__PIRM_INTERNALS__;
  delete window.__PIRM_GOOGLE__;
});

async function showWith(settings: GoogleSettings) {
  window.__PIRM_GOOGLE__ = settings;
  const queryClient = new QueryClient();
  render(
    <QueryClientProvider client={queryClient}>
      <BackupTab />
      <Toaster />
    </QueryClientProvider>,
  );
  await screen.findByText("Google Drive Status: Not Signed In");
}

it.each([
  [
    "neither a client id nor a redirect page",
    { clientId: "", redirectPage: "" },
  ],
  ["no client id", { clientId: "" }],
  ["no redirect page", { redirectPage: "" }],
])(
  "a build with %s says that signing in is not set up, and offers no sign-in",
  async (_, missing) => {
    await showWith({ ...built, ...missing });
    expect(screen.getByRole("alert").textContent).toBe(notSetUp);
    expect(screen.queryByRole("button")).toBeNull();
    expect(opened).toEqual([]);
  },
);

it("a build with both opens the sign-in request in the browser", async () => {
  await showWith(built);
  expect(screen.queryByText(notSetUp)).toBeNull();
  await userEvent.click(
    screen.getByRole("button", { name: "Sign in via Google" }),
  );
  await screen.findByText("A browser has opened.");
  expect(opened).toHaveLength(1);
  const request = new URL(opened[0]);
  expect(request.searchParams.get("client_id")).toBe("client-1");
  expect(request.searchParams.get("redirect_uri")).toBe(
    "https://pirm.example/auth",
  );
});
