import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, beforeEach, expect, it } from "vitest";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { pageHarness } from "./testing/page-harness";

type View = typeof import("./transactions-page").TransactionsView;

describeWithSqlService("TransactionFilter", () => {
  const harness = pageHarness();
  let TransactionsView: View;
  let accountId: string;
  let fruit: string;
  const day = (date: number) => new Date(2025, 5, date);

  beforeAll(async () => {
    ({ TransactionsView } = await import("./transactions-page"));
  });

  beforeEach(async () => {
    accountId = await harness.newAccount();
    const food = await harness.newCategory(accountId, "Food", ["Fruit"]);
    [fruit] = food.subIds;
    await harness.add(accountId, "Salary", day(1), 100, { payee: "Work" });
    await harness.add(accountId, "Pears", day(2), -4, {
      categoryId: food.id,
      subCategoryId: fruit,
    });
    await harness.add(accountId, "Bet", day(3), -9, { isTemporary: true });
    await harness.render(<TransactionsView accountId={accountId} />, accountId);
    await screen.findByRole("table");
  });

  // The list and the badge are read past an open dialog, which hides the page from the
  // accessibility tree.
  const titles = () =>
    [...document.querySelectorAll("tbody tr[data-index]")].map(
      (row) => row.children[1].textContent,
    );
  const filterButton = () => screen.getByRole("button", { name: /^Filter/ });
  const badge = () =>
    document.querySelector('[data-slot="filter-count"]')?.textContent;
  const dialog = () => screen.getByRole("dialog");
  const field = (label: string) => within(dialog()).getByLabelText(label);
  const press = (name: string) =>
    userEvent.click(within(dialog()).getByRole("button", { name }));
  const chooseTemporary = async (choice: string) => {
    await userEvent.click(field("Temporary Transaction"));
    await userEvent.click(await screen.findByRole("option", { name: choice }));
  };

  it("applies the submitted values and counts them on the button", async () => {
    expect(badge()).toBeUndefined();
    await userEvent.click(filterButton());
    expect(within(dialog()).getByRole("heading").textContent).toBe(
      "Filter Transactions",
    );
    await userEvent.type(field("Max Amount"), "0");
    await chooseTemporary("No");
    await press("Submit");

    await waitFor(() => expect(titles()).toEqual(["Pears"]));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(badge()).toBe("2");

    await userEvent.click(filterButton());
    await chooseTemporary("Any");
    await userEvent.clear(field("Max Amount"));
    await userEvent.type(field("Payee"), "wor");
    await press("Submit");
    await waitFor(() => expect(titles()).toEqual(["Salary"]));
    expect(badge()).toBe("1");
  });

  it("filters by a sub-category chosen in the category list", async () => {
    await userEvent.click(filterButton());
    await userEvent.click(
      await within(dialog()).findByText("Select a category"),
    );
    await userEvent.click(
      await screen.findByRole("menuitem", { name: /Food/ }),
    );
    await userEvent.click(
      await screen.findByRole("menuitemcheckbox", { name: /Fruit/ }),
    );
    expect(within(dialog()).getByText("1 selected")).toBeDefined();
    await press("Submit");

    await waitFor(() => expect(titles()).toEqual(["Pears"]));
    expect(badge()).toBe("1");
  });

  it("keeps the applied count after Clear until Submit, and keeps unsubmitted typing between openings", async () => {
    await userEvent.click(filterButton());
    await userEvent.type(field("Title"), "a");
    await press("Submit");
    await waitFor(() => expect(titles()).toEqual(["Pears", "Salary"]));

    await userEvent.click(filterButton());
    await userEvent.type(field("Description"), "typed, not applied");
    await userEvent.keyboard("{Escape}");
    await userEvent.click(filterButton());
    expect(field("Description")).toHaveProperty("value", "typed, not applied");

    await press("Clear");
    expect(field("Title")).toHaveProperty("value", "");
    expect(field("Description")).toHaveProperty("value", "");
    expect(screen.getByRole("dialog")).toBeDefined();
    expect(badge()).toBe("1");
    await press("Submit");
    await waitFor(() => expect(titles()).toEqual(["Bet", "Pears", "Salary"]));
    expect(badge()).toBeUndefined();
  });

  it("refuses an invalid amount and a cleared start day, applying nothing", async () => {
    await userEvent.click(filterButton());
    await userEvent.type(field("Min Amount"), "1,5");
    await userEvent.click(field("Start Date"));
    const today = new Date();
    today.setHours(0, 0, 0, 0);
    const dayButton = () =>
      document.querySelector<HTMLButtonElement>(
        `[data-day="${today.toLocaleDateString()}"]`,
      )!;
    await userEvent.click(dayButton());
    await userEvent.click(field("Start Date"));
    await userEvent.click(dayButton());
    await press("Submit");

    expect(await within(dialog()).findByText("Invalid amount")).toBeDefined();
    expect(within(dialog()).getByText("Invalid start date")).toBeDefined();
    expect(badge()).toBeUndefined();
    expect(titles()).toEqual(["Bet", "Pears", "Salary"]);
  });
});
