import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { eq } from "drizzle-orm";
import { beforeAll, beforeEach, expect, it } from "vitest";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { pageHarness } from "./testing/page-harness";
import { TransactionDialogStore } from "./transaction-dialog-store";

type View = typeof import("./transactions-page").TransactionsView;

describeWithSqlService("the transactions page", () => {
  const harness = pageHarness();
  let TransactionsView: View;
  let accountId: string;
  const day = (date: number) => new Date(2025, 2, date);

  beforeAll(async () => {
    ({ TransactionsView } = await import("./transactions-page"));
  });

  beforeEach(async () => {
    TransactionDialogStore.setState({ open: false, transaction: undefined });
    accountId = await harness.newAccount("USD");
  });

  const show = () =>
    harness.render(<TransactionsView accountId={accountId} />, accountId);
  const table = () => screen.getByRole("table");
  const bodyRows = () =>
    within(table())
      .getAllByRole("row")
      .filter((row) => row.dataset.index);
  const column = (header: string) => {
    const headers = within(table()).getAllByRole("columnheader");
    const at = headers.findIndex((cell) => cell.textContent === header);
    return bodyRows().map((row) => row.children[at].textContent);
  };
  const stored = () =>
    harness.select<{ title: string; order: number; balance: number }>(
      'select title, "order", balance from transactions where account_id = ? order by "date", "order"',
      [accountId],
    );

  it("shows each transaction newest first, in the account's currency and the Overview's colours", async () => {
    const {
      id: food,
      subIds: [fruit],
    } = await harness.newCategory(accountId, "Food", ["Fruit"]);
    await harness.add(accountId, "Pay", day(1), 1200, { payee: "Work" });
    await harness.add(accountId, "Apples", day(5), -12, {
      categoryId: food,
      subCategoryId: fruit,
      isTemporary: true,
      description: "green",
    });
    await harness.add(accountId, "Swap", day(5), 0, { categoryId: food });
    await show();

    await screen.findByRole("table");
    expect(column("Date")).toEqual([
      "05 Mar 2025",
      "05 Mar 2025",
      "01 Mar 2025",
    ]);
    expect(column("Title")).toEqual(["Swap", "Apples", "Pay"]);
    expect(column("Description")).toEqual(["--", "green", "--"]);
    expect(column("Category")).toEqual(["FFood", "FFruit (Food)", "--"]);
    expect(column("Payee")).toEqual(["--", "--", "Work"]);
    expect(column("Amount")).toEqual(["$0.00", "-$12.00", "$1,200.00"]);
    expect(column("Balance")).toEqual(["$1,188.00", "$1,188.00", "$1,200.00"]);
    const amounts = bodyRows().map(
      (row) =>
        within(row).getByText(/\$/, { selector: "td:nth-child(7) *" })
          .className,
    );
    expect(amounts).toEqual(["", "text-destructive", "text-green-500"]);
    const balanceColour = within(bodyRows()[1]).getByText(
      "$1,188.00",
    ).className;
    expect(balanceColour).toBe("");
    expect(within(bodyRows()[1]).getByLabelText("Temporary")).toBeDefined();
    expect(within(bodyRows()[2]).getByLabelText("Not temporary")).toBeDefined();

    await userEvent.hover(
      screen.getByRole("button", { name: "Recompute Balance" }),
    );
    expect((await screen.findByRole("tooltip")).textContent).toBe(
      "3 record(s)",
    );
  });

  it("keeps the drawn rows right as a row is added above them, and follows the account's currency", async () => {
    const { appDb, accounts } = await import("@/storage");
    const { refreshTransactionLists } = await import("./list-refresh");
    await harness.add(accountId, "Pay", day(1), 1200);
    await harness.add(accountId, "Rent", day(2), -700);
    const { queryClient } = await show();
    await screen.findByRole("table");
    expect(column("Title")).toEqual(["Rent", "Pay"]);

    await harness.add(accountId, "Lunch", day(3), -12.5, {
      description: "soup",
    });
    await refreshTransactionLists(queryClient, appDb, accountId, day(3));
    await waitFor(() =>
      expect(column("Title")).toEqual(["Lunch", "Rent", "Pay"]),
    );
    expect(column("Description")).toEqual(["soup", "--", "--"]);
    expect(column("Amount")).toEqual(["-$12.50", "-$700.00", "$1,200.00"]);
    expect(column("Balance")).toEqual(["$487.50", "$500.00", "$1,200.00"]);

    await appDb
      .update(accounts)
      .set({ currency: "EUR" })
      .where(eq(accounts.id, accountId));
    await queryClient.invalidateQueries({ queryKey: ["account"] });
    await waitFor(() =>
      expect(column("Amount")).toEqual(["-€12.50", "-€700.00", "€1,200.00"]),
    );
    expect(column("Balance")).toEqual(["€487.50", "€500.00", "€1,200.00"]);
  });

  it("says so when the account has no transactions, and when no account has the route's id", async () => {
    await show();
    expect(await screen.findByText("No transactions found.")).toBeDefined();
    await userEvent.hover(
      screen.getByRole("button", { name: "Recompute Balance" }),
    );
    expect((await screen.findByRole("tooltip")).textContent).toBe(
      "0 record(s)",
    );

    accountId = "nosuchaccount";
    await show();
    expect(
      await screen.findByText("Unable to retrieve transactions."),
    ).toBeDefined();
    expect(screen.getByText("An error occurred.")).toBeDefined();
  });

  it("sorts by a header: first direction by the newest row's value, then the other, then unsorted; Shift adds a column", async () => {
    await harness.add(accountId, "b", day(1), 7, { description: "x" });
    await harness.add(accountId, "A", day(2), 5);
    await harness.add(accountId, "c", day(3), -1);
    await harness.add(accountId, "B", day(4), 5);
    await show();
    await screen.findByRole("table");
    const header = (name: string) =>
      screen.getByRole("button", { name: new RegExp(`^${name}`) });
    const sortOf = (name: string) =>
      header(name).closest("th")?.getAttribute("aria-sort");
    const titles = () => column("Title");
    expect(titles()).toEqual(["B", "c", "A", "b"]);

    // Texts compare without regard to case; equal ones keep the list's order.
    await userEvent.click(header("Title"));
    expect(titles()).toEqual(["A", "B", "b", "c"]);
    expect(sortOf("Title")).toBe("ascending");
    await userEvent.click(header("Title"));
    expect(titles()).toEqual(["c", "B", "b", "A"]);
    await userEvent.click(header("Title"));
    expect(titles()).toEqual(["B", "c", "A", "b"]);
    expect(sortOf("Title")).toBeNull();

    // The newest row has no description, which is no text: that column starts descending.
    await userEvent.click(header("Description"));
    expect(titles()).toEqual(["b", "B", "c", "A"]);

    await userEvent.click(header("Amount"));
    expect(sortOf("Description")).toBeNull();
    expect(titles()).toEqual(["b", "B", "A", "c"]);
    const user = userEvent.setup();
    await user.keyboard("{Shift>}");
    await user.click(header("Title"));
    await user.keyboard("{/Shift}");
    expect(titles()).toEqual(["b", "A", "B", "c"]);
    expect(sortOf("Amount")).toBe("descending");
    expect(sortOf("Title")).toBe("ascending");
  });

  it("draws only the rows in view and five beyond each edge, at their measured heights", async () => {
    const { appDb, transactions } = await import("@/storage");
    const rows = Array.from({ length: 200 }, (_, i) => ({
      title: `t${i}`,
      date: day(1),
      amount: 1,
      balance: i + 1,
      order: i,
      accountId,
    }));
    await appDb.insert(transactions).values(rows);
    harness.setRowHeight(60);
    await show();
    await screen.findByRole("table");
    const drawn = () => bodyRows().map((row) => Number(row.dataset.index));

    // 520 px hold 9 rows of 60 px, and 5 more are drawn below them.
    await waitFor(() => expect(drawn()).toEqual([...Array(14).keys()]));
    // The first drawing, before the scroller was measured, took it to be as high as the window
    // (768 px in jsdom): at 53 px a row it drew and measured 15 in view and 5 beyond. The rest
    // still count 53 px.
    expect(window.innerHeight).toBe(768);
    const body = table().querySelector("tbody")!;
    expect(body.style.height).toBe(`${20 * 60 + 180 * 53}px`);

    const scroller = table().parentElement!;
    act(() => {
      scroller.scrollTop = 100 * 53;
      scroller.dispatchEvent(new Event("scroll"));
    });
    // At most 11 rows meet 520 px (one cut at each edge), and 5 are drawn beyond each edge.
    await waitFor(() => {
      const shown = drawn();
      expect(shown.length).toBeLessThanOrEqual(21);
      expect(shown[0]).toBeGreaterThan(80);
      expect(shown).toEqual(shown.map((_, i) => shown[0] + i));
    });
  });

  it("deletes a transaction in the middle of a day after confirmation, and keeps it on Cancel", async () => {
    await harness.add(accountId, "first", day(1), 1);
    await harness.add(accountId, "second", day(1), 2);
    await harness.add(accountId, "third", day(1), 4);
    await harness.add(accountId, "later", day(2), 8);
    await show();
    await screen.findByRole("table");
    const deleteButtonOf = (title: string) =>
      within(
        bodyRows().find((row) => within(row).queryByText(title))!,
      ).getByRole("button", { name: "Delete" });

    await userEvent.click(deleteButtonOf("second"));
    const confirm = await screen.findByRole("alertdialog");
    expect(within(confirm).getByText("Confirm Delete")).toBeDefined();
    expect(within(confirm).getByText("second")).toBeDefined();
    await userEvent.click(
      within(confirm).getByRole("button", { name: "Cancel" }),
    );
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(await stored()).toHaveLength(4);

    await userEvent.click(deleteButtonOf("second"));
    await userEvent.click(
      within(await screen.findByRole("alertdialog")).getByRole("button", {
        name: "Confirm",
      }),
    );
    await screen.findByText("Transaction has been deleted.");
    await waitFor(() =>
      expect(column("Title")).toEqual(["later", "third", "first"]),
    );
    expect(column("Balance")).toEqual(["$13.00", "$5.00", "$1.00"]);
    expect(await stored()).toEqual([
      { title: "first", order: 0, balance: 1 },
      { title: "third", order: 1, balance: 5 },
      { title: "later", order: 0, balance: 13 },
    ]);
  });

  it("reports a delete the database refuses, keeping the confirmation and the rows", async () => {
    await harness.add(accountId, "kept", day(1), 5);
    await harness.select(
      "create trigger keep_transactions before delete on transactions begin select raise(abort, 'kept'); end",
    );
    try {
      await show();
      await screen.findByRole("table");
      await userEvent.click(
        within(bodyRows()[0]).getByRole("button", { name: "Delete" }),
      );
      await userEvent.click(
        within(await screen.findByRole("alertdialog")).getByRole("button", {
          name: "Confirm",
        }),
      );
      await screen.findByText(
        "An error occurred while trying to delete transaction.",
      );
      expect(screen.getByRole("alertdialog")).toBeTruthy();
      expect(await stored()).toEqual([{ title: "kept", order: 0, balance: 5 }]);
    } finally {
      await harness.select("drop trigger keep_transactions");
    }
  });

  it("opens the dialog on a row for editing, and empty for Add New", async () => {
    await harness.add(accountId, "Rent", day(1), -500);
    await show();
    await screen.findByRole("table");
    await userEvent.click(
      within(bodyRows()[0]).getByRole("button", { name: "Edit" }),
    );
    expect(TransactionDialogStore.getState()).toMatchObject({
      open: true,
      transaction: { title: "Rent", amount: -500 },
    });

    act(() => TransactionDialogStore.setState({ open: false }));
    await userEvent.click(screen.getByRole("button", { name: "Add New" }));
    expect(TransactionDialogStore.getState()).toMatchObject({
      open: true,
      transaction: undefined,
    });
  });

  it("recomputes the balances and shows them", async () => {
    await harness.add(accountId, "a", day(1), 3);
    await harness.add(accountId, "b", day(2), 4);
    const { appDb, transactions } = await import("@/storage");
    await appDb.update(transactions).set({ balance: 99 });
    await show();
    await screen.findByRole("table");
    expect(column("Balance")).toEqual(["$99.00", "$99.00"]);

    await userEvent.click(
      screen.getByRole("button", { name: "Recompute Balance" }),
    );
    await screen.findByText("Balance has been recomputed.");
    await waitFor(() => expect(column("Balance")).toEqual(["$7.00", "$3.00"]));
  });
});
