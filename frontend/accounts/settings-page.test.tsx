import { act, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, it } from "vitest";
import { appHarness } from "@/shell/testing/app-harness";
import { describeWithSqlService } from "@/storage/testing/sql-service";

const CASH = "cashaccount0000000000001";

const tabs = () =>
  screen
    .getAllByRole("tab")
    .map((tab) => [tab.textContent, tab.getAttribute("aria-selected")]);

describeWithSqlService("the settings page", () => {
  const app = appHarness();

  it.each(["/settings", `/${CASH}/settings`])(
    "at %s starts on the accounts tab, and mounts only the chosen panel",
    async (path) => {
      await app.execute(
        "insert into accounts (id, name, currency) values (?, ?, ?)",
        [CASH, "Cash", "USD"],
      );
      await app.render(path);
      await screen.findByRole("heading", { level: 1, name: "Settings" });
      await screen.findByRole("heading", { name: "Accounts" });
      expect(tabs()).toEqual([
        ["Accounts", "true"],
        ["Backup", "false"],
        ["Export", "false"],
        ["Import", "false"],
      ]);
      expect(screen.getAllByRole("tabpanel")).toHaveLength(1);

      await userEvent.click(screen.getByRole("tab", { name: "Export" }));
      await screen.findByRole("button", { name: "Export Data" });
      expect(screen.queryByRole("heading", { name: "Accounts" })).toBeNull();
      expect(screen.getAllByRole("tabpanel")).toHaveLength(1);

      await userEvent.click(screen.getByRole("tab", { name: "Accounts" }));
      await screen.findByRole("heading", { name: "Accounts" });
      expect(screen.queryByRole("button", { name: "Export Data" })).toBeNull();
    },
  );

  it("starts on the accounts tab again after a move between its two routes", async () => {
    await app.execute(
      "insert into accounts (id, name, currency) values (?, ?, ?)",
      [CASH, "Cash", "USD"],
    );
    const router = await app.render(`/${CASH}/settings`);
    await userEvent.click(await screen.findByRole("tab", { name: "Export" }));
    await screen.findByRole("button", { name: "Export Data" });

    await act(() => router.navigate({ to: "/settings" }));
    await waitFor(() =>
      expect(screen.getByRole("tab", { name: "Accounts" })).toHaveProperty(
        "ariaSelected",
        "true",
      ),
    );
    await screen.findByRole("heading", { name: "Accounts" });
  });
});
