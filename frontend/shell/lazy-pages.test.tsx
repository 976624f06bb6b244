import { cleanup, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { appHarness } from "./testing/app-harness";

// The home page's module cannot be fetched, as when the program's files changed under a
// running window.
vi.mock("@/shell/home-page", () => ({
  get component(): never {
    throw new TypeError(
      "Failed to fetch dynamically imported module: /assets/home-page.js",
    );
  },
}));

describeWithSqlService("a page module that cannot be loaded", () => {
  const app = appHarness();

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("reloads the window once, and after that shows the failure", async () => {
    const reload = vi.fn();
    vi.stubGlobal("location", { ...window.location, reload });

    await app.render("/");
    await waitFor(() => expect(reload).toHaveBeenCalledTimes(1));
    expect(screen.queryByText("Something went wrong!")).toBeNull();

    // The reloaded page meets the same failure within the same window.
    cleanup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await app.render("/");
    await screen.findByText("Something went wrong!");
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
