import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, it } from "vitest";
import { appHarness } from "@/shell/testing/app-harness";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { AccountDialogStore } from "./account-dialog-store";

const CASH = "cashaccount0000000000001";
const SAVINGS = "savingsaccount0000000002";

const confirmation = () => screen.getByRole("alertdialog");
const items = () => [...document.querySelectorAll('[data-slot="item"]')];
/** The button of the index-th listed account named `label`. */
const itemButton = (label: string, name: "Edit" | "Delete", index = 0) =>
  within(
    items().filter(
      (item) =>
        item.querySelector('[data-slot="item-title"]')?.textContent === label,
    )[index] as HTMLElement,
  ).getByRole("button", { name });
const listed = () =>
  [...document.querySelectorAll('[data-slot="item-title"]')].map(
    (title) => title.textContent,
  );

describeWithSqlService("the accounts tab", () => {
  const app = appHarness();

  const seedAccount = (id: string, name: string, currency: string) =>
    app.execute("insert into accounts (id, name, currency) values (?, ?, ?)", [
      id,
      name,
      currency,
    ]);

  /** An account with one of each record that belongs to it. */
  async function seedWithRecords(id: string, name: string, day: number) {
    await seedAccount(id, name, "USD");
    await app.execute(
      "insert into categories (id, name, account_id) values (?, ?, ?)",
      [`${id}c`, "Food", id],
    );
    await app.execute(
      "insert into sub_categories (id, name, category_id, account_id) values (?, ?, ?, ?)",
      [`${id}s`, "Bakery", `${id}c`, id],
    );
    await app.execute(
      'insert into transactions (id, title, date, is_temporary, amount, balance, "order", category_id, sub_category_id, account_id) values (?, ?, ?, 0, -1, -1, 0, ?, ?, ?)',
      [`${id}t`, "Bread", day, `${id}c`, `${id}s`, id],
    );
    await app.execute(
      "insert into widgets (id, name, x, y, width, height, config, account_id) values (?, ?, 0, 0, 1, 1, '{}', ?)",
      [`${id}w`, "Spending", id],
    );
  }

  const rowsOf = async (table: string) =>
    (
      await app.select<{ id: string }>(`select id from ${table} order by id`)
    ).map((row) => row.id);

  async function deleteFromTab(label: string) {
    await screen.findByRole("heading", { name: "Accounts" });
    await userEvent.click(itemButton(label, "Delete"));
    await userEvent.click(
      within(confirmation()).getByRole("button", { name: "Confirm" }),
    );
  }

  it("lists every account in stored order, twins included, and opens the dialog to edit or add", async () => {
    await seedAccount(SAVINGS, "Savings", "EUR");
    await seedAccount(CASH, "Cash", "USD");
    await seedAccount("twinaccount0000000000003", "Cash", "USD");
    await app.render("/settings");
    await screen.findByRole("heading", { name: "Accounts" });
    expect(listed()).toEqual(["Savings (EUR)", "Cash (USD)", "Cash (USD)"]);
    expect(screen.getAllByRole("button", { name: "Edit" })).toHaveLength(3);
    expect(screen.getAllByRole("button", { name: "Delete" })).toHaveLength(3);

    await userEvent.click(itemButton("Cash (USD)", "Edit", 1));
    expect(AccountDialogStore.getState()).toMatchObject({
      open: true,
      account: { id: "twinaccount0000000000003" },
    });
    await screen.findByRole("heading", { name: "Edit Account" });
    await userEvent.keyboard("{Escape}");

    await userEvent.click(screen.getByRole("button", { name: "Add New" }));
    expect(AccountDialogStore.getState()).toMatchObject({
      open: true,
      account: undefined,
    });
    await screen.findByRole("heading", { name: "Add Account" });
  });

  it("without accounts says so and still offers Add New", async () => {
    await app.render("/settings");
    await screen.findByText("No Accounts Available");
    expect(listed()).toEqual([]);
    await userEvent.click(screen.getByRole("button", { name: "Add New" }));
    await screen.findByRole("heading", { name: "Add Account" });
  });

  it("deletes an account with everything in it after confirmation, leaving the others", async () => {
    await seedWithRecords(CASH, "Cash", 1_710_453_600);
    await seedWithRecords(SAVINGS, "Savings", 1_710_540_000);
    await app.render("/settings");

    await screen.findByRole("heading", { name: "Accounts" });
    await userEvent.click(itemButton("Cash (USD)", "Delete"));
    expect(within(confirmation()).getByText("Confirm Delete")).toBeTruthy();
    expect(confirmation().textContent).toContain(
      "Are you sure you want to delete Cash (USD)?" +
        "This action is irreversible, and all transactions and category in that account will also be deleted.",
    );
    await userEvent.click(
      within(confirmation()).getByRole("button", { name: "Cancel" }),
    );
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(await rowsOf("accounts")).toEqual([CASH, SAVINGS]);

    await deleteFromTab("Cash (USD)");
    await screen.findByText("Account deleted successfully");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    await waitFor(() => expect(listed()).toEqual(["Savings (USD)"]));
    // One all-or-nothing batch: the delete, and the renumbering of days other accounts share.
    expect(app.calls.map(({ key }) => key)).not.toContain("plugin:sql|execute");
    expect(
      app.executed().filter((query) => !query.startsWith("update")),
    ).toEqual(['delete from "accounts" where "id" = ?']);
    for (const [table, suffix] of [
      ["accounts", ""],
      ["categories", "c"],
      ["sub_categories", "s"],
      ["transactions", "t"],
      ["widgets", "w"],
    ]) {
      expect(await rowsOf(table)).toEqual([`${SAVINGS}${suffix}`]);
    }
  });

  it.each([
    ["its own settings page", `/${CASH}/settings`, "Cash (USD)", "/settings"],
    [
      "another account's settings page",
      `/${SAVINGS}/settings`,
      "Cash (USD)",
      `/${SAVINGS}/settings`,
    ],
    ["the global settings page", "/settings", "Cash (USD)", "/settings"],
  ])(
    "deleting from %s leads to the right page",
    async (_, start, label, end) => {
      await seedAccount(CASH, "Cash", "USD");
      await seedAccount(SAVINGS, "Savings", "EUR");
      const router = await app.render(start);
      await deleteFromTab(label);
      await screen.findByText("Account deleted successfully");
      expect(router.state.location.pathname).toBe(end);
      await screen.findByRole("heading", { name: "Settings" });
    },
  );

  it("keeps the confirmation open when the delete fails, so that it can be tried again", async () => {
    await seedAccount(CASH, "Cash", "USD");
    await app.execute(
      "create trigger keep_accounts before delete on accounts begin select raise(abort, 'kept'); end",
    );
    try {
      await app.render("/settings");
      await deleteFromTab("Cash (USD)");
      await screen.findByText("Delete account failed.");
      expect(confirmation().textContent).toContain("Cash (USD)?");
      expect(await rowsOf("accounts")).toEqual([CASH]);
    } finally {
      await app.execute("drop trigger keep_accounts");
    }
    await userEvent.click(
      within(confirmation()).getByRole("button", { name: "Confirm" }),
    );
    await screen.findByText("Account deleted successfully");
    expect(await rowsOf("accounts")).toEqual([]);
  });
});
