import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, beforeEach, expect, it } from "vitest";
import type { Transaction } from "@/storage/schema";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { formatDay } from "./date-picker";
import { startOfLocalDay } from "./ledger-day";
import { pageHarness } from "./testing/page-harness";
import { TransactionDialogStore } from "./transaction-dialog-store";

type Dialog = typeof import("./transaction-dialog").TransactionDialog;

interface StoredRow {
  title: string;
  description: string | null;
  date: number;
  payee: string | null;
  is_temporary: number;
  amount: number;
  balance: number;
  order: number;
  category_id: string | null;
  sub_category_id: string | null;
}

describeWithSqlService("TransactionDialog", () => {
  const harness = pageHarness();
  let TransactionDialog: Dialog;
  let accountId: string;
  const today = startOfLocalDay();

  beforeAll(async () => {
    ({ TransactionDialog } = await import("./transaction-dialog"));
  });

  beforeEach(async () => {
    TransactionDialogStore.setState({ open: false, transaction: undefined });
    accountId = await harness.newAccount();
  });

  const stored = () =>
    harness.select<StoredRow>(
      'select * from transactions where account_id = ? order by "date", "order"',
      [accountId],
    );
  const openForNew = () =>
    act(() => {
      TransactionDialogStore.getState().setTransaction(undefined);
      TransactionDialogStore.getState().setOpen(true);
    });
  const openFor = async (title: string) => {
    const [row] = await harness.select<{ id: string }>(
      "select id from transactions where title = ?",
      [title],
    );
    const { readTransactionList } = await import("./transaction-reads");
    const { appDb } = await import("@/storage");
    const { defaultTransactionFilters } = await import("./transaction-filters");
    const rows = await readTransactionList(
      appDb,
      accountId,
      defaultTransactionFilters,
    );
    const transaction = rows.find((r) => r.id === row.id) as Transaction;
    act(() => {
      TransactionDialogStore.getState().setTransaction(transaction);
      TransactionDialogStore.getState().setOpen(true);
    });
  };
  const dialog = () => screen.getByRole("dialog");
  const field = (label: string) => within(dialog()).getByLabelText(label);
  const save = () =>
    userEvent.click(within(dialog()).getByRole("button", { name: "Save" }));

  it("adds a transaction of the typed values, reports it and starts the next add afresh", async () => {
    await harness.add(accountId, "Salary", new Date(2020, 0, 1), 100);
    await harness.render(
      <TransactionDialog accountId={accountId} />,
      accountId,
    );
    openForNew();
    expect(screen.getByText("Add Transaction")).toBeDefined();
    expect(screen.getByText("Create a new transaction")).toBeDefined();
    expect(within(dialog()).getByText(formatDay(today))).toBeDefined();

    await userEvent.type(field("Title"), "Coffee");
    await userEvent.type(field("Amount"), " -3.5 ");
    await userEvent.type(field("Payee (Optional)"), "Cafe");
    await userEvent.click(
      within(dialog()).getByRole("switch", {
        name: "Mark as temporary transaction",
      }),
    );
    await save();

    await screen.findByText("Transaction has been added.");
    expect(TransactionDialogStore.getState().open).toBe(false);
    expect(
      (await stored()).map((row) => [
        row.title,
        row.payee,
        row.is_temporary,
        row.amount,
        row.balance,
        row.description,
      ]),
    ).toEqual([
      ["Salary", null, 0, 100, 100, null],
      ["Coffee", "Cafe", 1, -3.5, 96.5, null],
    ]);
    expect((await stored())[1].date).toBe(today.getTime() / 1000);

    openForNew();
    expect(field("Title")).toHaveProperty("value", "");
    expect(field("Amount")).toHaveProperty("value", "");
  });

  it("shows each refused field's message, stores nothing, and checks again at every change", async () => {
    await harness.render(
      <TransactionDialog accountId={accountId} />,
      accountId,
    );
    openForNew();
    await userEvent.type(field("Amount"), "1,5");
    await save();

    expect(
      await within(dialog()).findByText("Title is required"),
    ).toBeDefined();
    expect(within(dialog()).getByText("Amount is invalid")).toBeDefined();
    await userEvent.type(field("Title"), " ");
    await waitFor(() =>
      expect(within(dialog()).queryByText("Title is required")).toBeNull(),
    );
    expect(await stored()).toEqual([]);
    expect(TransactionDialogStore.getState().open).toBe(true);
  });

  it("keeps the typed values when it is closed without saving", async () => {
    await harness.render(
      <TransactionDialog accountId={accountId} />,
      accountId,
    );
    openForNew();
    await userEvent.type(field("Title"), "Half typed");
    await userEvent.click(
      within(dialog()).getByRole("button", { name: "Cancel" }),
    );
    expect(screen.queryByRole("dialog")).toBeNull();

    openForNew();
    expect(field("Title")).toHaveProperty("value", "Half typed");
  });

  it("edits a transaction: the form shows its values and its sub-category, and a new amount reworks the balances", async () => {
    const {
      id: food,
      subIds: [fruit],
    } = await harness.newCategory(accountId, "Food", ["Fruit"]);
    await harness.add(accountId, "Apples", new Date(2024, 4, 1), -4, {
      categoryId: food,
      subCategoryId: fruit,
      description: "green",
    });
    await harness.add(accountId, "Pay", new Date(2024, 4, 2), 10);
    await harness.render(
      <TransactionDialog accountId={accountId} />,
      accountId,
    );
    await openFor("Apples");

    expect(screen.getByText("Edit Transaction")).toBeDefined();
    expect(screen.getByText("Update an existing transaction")).toBeDefined();
    expect(field("Title")).toHaveProperty("value", "Apples");
    expect(field("Amount")).toHaveProperty("value", "-4");
    expect(field("Description (Optional)")).toHaveProperty("value", "green");
    expect(await within(dialog()).findByText("Fruit")).toBeDefined();
    expect(within(dialog()).getByText("01 May 2024")).toBeDefined();

    await userEvent.clear(field("Amount"));
    await userEvent.type(field("Amount"), "-6");
    await userEvent.clear(field("Description (Optional)"));
    await save();

    await screen.findByText("Transaction has been updated");
    expect(TransactionDialogStore.getState().transaction).toBeUndefined();
    expect(
      (await stored()).map((row) => [
        row.title,
        row.amount,
        row.balance,
        row.description,
        row.sub_category_id,
      ]),
    ).toEqual([
      ["Apples", -6, -6, null, fruit],
      ["Pay", 10, 4, null, null],
    ]);
  });

  it("chooses a sub-category through its category's sub-menu", async () => {
    await harness.newCategory(accountId, "Rent");
    const {
      id: food,
      subIds: [, bread],
    } = await harness.newCategory(accountId, "Food", ["Fruit", "Bread"]);
    await harness.render(
      <TransactionDialog accountId={accountId} />,
      accountId,
    );
    openForNew();
    await userEvent.type(field("Title"), "Loaf");

    await userEvent.click(
      await within(dialog()).findByText("Select a category"),
    );
    await userEvent.click(
      await screen.findByRole("menuitem", { name: /Food/ }),
    );
    await userEvent.click(
      await screen.findByRole("menuitem", { name: /Bread/ }),
    );
    expect(within(dialog()).getByText("Bread")).toBeDefined();
    await save();

    await screen.findByText("Transaction has been added.");
    expect(
      (await stored()).map((row) => [row.category_id, row.sub_category_id]),
    ).toEqual([[food, bread]]);
  });

  it("clears the day when the chosen day is chosen again, and then refuses to save", async () => {
    await harness.render(
      <TransactionDialog accountId={accountId} />,
      accountId,
    );
    openForNew();
    await userEvent.type(field("Title"), "Undated");
    await userEvent.click(
      within(dialog()).getByRole("button", { name: "Date" }),
    );
    const chosen = document.querySelector<HTMLButtonElement>(
      `[data-day="${today.toLocaleDateString()}"]`,
    );
    await userEvent.click(chosen!);
    expect(within(dialog()).getByText("Select a date")).toBeDefined();

    await save();
    expect(await within(dialog()).findByText("Invalid date")).toBeDefined();
    expect(await stored()).toEqual([]);
  });

  it("reports a save the database refuses and stays open with the values", async () => {
    const missing = "nosuchaccount";
    await harness.render(<TransactionDialog accountId={missing} />, accountId);
    openForNew();
    await userEvent.type(field("Title"), "Lost");
    await save();

    await screen.findByText(
      "An error occurred while trying to add transaction.",
    );
    expect(TransactionDialogStore.getState().open).toBe(true);
    expect(field("Title")).toHaveProperty("value", "Lost");
  });

  it("suggests titles already used; Enter picks the highlighted one without saving", async () => {
    const other = await harness.newAccount();
    await harness.add(other, "Groceries", new Date(2024, 0, 1), -1);
    await harness.add(accountId, "Gas", new Date(2024, 0, 2), -1);
    await harness.add(accountId, "Rent", new Date(2024, 0, 3), -1);
    await harness.render(
      <TransactionDialog accountId={accountId} />,
      accountId,
    );
    openForNew();

    await userEvent.type(field("Title"), "g");
    const options = await screen.findAllByRole("option");
    expect(options.map((option) => option.textContent)).toEqual([
      "Gas",
      "Groceries",
    ]);
    await userEvent.type(field("Title"), "r{Enter}");
    await waitFor(() =>
      expect(field("Title")).toHaveProperty("value", "Groceries"),
    );
    await waitFor(() => expect(screen.queryAllByRole("option")).toEqual([]));
    expect(TransactionDialogStore.getState().open).toBe(true);
    expect(await stored()).toHaveLength(2);
  });
});
