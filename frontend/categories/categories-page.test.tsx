import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import {
  afterAll,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import "@/ui/test-dom";
import {
  describeWithSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { component as CategoriesRoute } from "./categories-page";
import { CategoryDialogStore } from "./category-dialog-store";
import {
  newAccount,
  newCategory,
  newSubCategory,
  newTransaction,
} from "./testing/fixtures";
import { renderInApp } from "./testing/render";
import { connectStorage, storedRows } from "./testing/service-storage";

vi.mock("@/storage", () => import("./testing/service-storage"));

const rowNames = () =>
  Array.from(
    document.querySelectorAll(
      '[data-slot="item"][data-category-row] [data-slot="item-title"]',
    ),
    (title) => title.textContent,
  );
const draggableOf = (name: string, nth = 0) =>
  screen
    .getAllByText(name)
    .at(nth)
    ?.closest<HTMLElement>('[aria-roledescription="draggable"]') ?? null;

describeWithSqlService("the categories page", () => {
  let service: SqlService;
  let accountId: string;

  beforeAll(async () => {
    service = await connectStorage();
  });
  afterAll(() => service?.stop());
  beforeEach(async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    CategoryDialogStore.setState({ open: false, category: undefined });
    accountId = await newAccount();
  });

  const renderPage = () => renderInApp(<CategoriesRoute />, `/${accountId}`);

  it("shows the route account's tree sorted by name in the locale's order, equal names in stored order", async () => {
    const other = await newAccount();
    await newCategory(other, "Elsewhere");
    for (const name of ["zebra", "Éclair", "apple"]) {
      await newCategory(accountId, name);
    }
    const first = await newCategory(accountId, "Same");
    const second = await newCategory(accountId, "Same");
    await newSubCategory(first, "one");
    await newSubCategory(second, "two");
    const banana = await newCategory(accountId, "Banana");
    for (const name of ["plantain", "Cavendish"]) {
      await newSubCategory(banana, name);
    }

    await renderPage();

    expect(
      await screen.findByRole("heading", { name: "Categories" }),
    ).toBeTruthy();
    await screen.findByText("zebra");
    expect(rowNames()).toEqual([
      "apple",
      "Banana",
      "Cavendish",
      "plantain",
      "Éclair",
      "Same",
      "one",
      "Same",
      "two",
      "zebra",
    ]);
    // Only a category without sub-categories, and every sub-category, can be dragged.
    expect(draggableOf("apple")).not.toBeNull();
    expect(draggableOf("Cavendish")).not.toBeNull();
    expect(draggableOf("Banana")).toBeNull();
  });

  it("shows the heading and Add New over an empty tree, and Add New opens the dialog to add", async () => {
    CategoryDialogStore.setState({
      category: { id: "x", name: "x", icon: null, accountId },
    });
    await renderPage();
    await userEvent.click(
      await screen.findByRole("button", { name: "Add New" }),
    );
    expect(rowNames()).toEqual([]);
    expect(CategoryDialogStore.getState()).toMatchObject({
      open: true,
      category: undefined,
    });
  });

  it("opens the dialog on the record whose pen is pressed", async () => {
    const food = await newCategory(accountId, "Food");
    const fruit = await newSubCategory(food, "Fruit");
    await renderPage();
    await userEvent.click(
      await screen.findByRole("button", { name: "Edit Fruit" }),
    );
    expect(CategoryDialogStore.getState()).toMatchObject({
      open: true,
      category: fruit,
    });
  });

  describe("deleting", () => {
    it("asks first, keeps the record on Cancel, then deletes it with its sub-categories", async () => {
      const user = userEvent.setup();
      const food = await newCategory(accountId, "Food");
      await newSubCategory(food, "Fruit");
      const bought = await newTransaction(accountId, food.id);
      await renderPage();

      await user.click(
        await screen.findByRole("button", { name: "Delete Food" }),
      );
      let confirmation = within(await screen.findByRole("alertdialog"));
      expect(confirmation.getByRole("heading").textContent).toBe(
        "Confirm Delete",
      );
      expect(
        confirmation.getByText("Are you sure you want to delete Food?"),
      ).toBeTruthy();
      await user.click(confirmation.getByRole("button", { name: "Cancel" }));
      await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
      expect(rowNames()).toEqual(["Food", "Fruit"]);

      await user.click(screen.getByRole("button", { name: "Delete Food" }));
      confirmation = within(await screen.findByRole("alertdialog"));
      await user.click(confirmation.getByRole("button", { name: "Confirm" }));

      expect(await screen.findByText("Category has been deleted")).toBeTruthy();
      await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
      expect(rowNames()).toEqual([]);
      expect(
        await storedRows(
          'select * from "sub_categories" where "account_id" = ?',
          [accountId],
        ),
      ).toEqual([]);
      expect(
        await storedRows(
          'select "category_id" from "transactions" where "id" = ?',
          [bought],
        ),
      ).toEqual([{ category_id: null }]);
    });

    it("reports a delete the database refuses, keeping the confirmation and the record", async () => {
      const user = userEvent.setup();
      await newCategory(accountId, "Food");
      await storedRows(
        "create trigger keep_categories before delete on categories begin select raise(abort, 'kept'); end",
      );
      try {
        await renderPage();
        await user.click(
          await screen.findByRole("button", { name: "Delete Food" }),
        );
        const confirmation = within(await screen.findByRole("alertdialog"));
        await user.click(confirmation.getByRole("button", { name: "Confirm" }));

        expect(
          await screen.findByText("Unable to delete category"),
        ).toBeTruthy();
        expect(screen.getByRole("alertdialog")).toBeTruthy();
        expect(rowNames()).toEqual(["Food"]);
      } finally {
        await storedRows("drop trigger keep_categories");
      }
    });
  });

  describe("dragging with the keyboard", () => {
    // jsdom lays nothing out: every block has an empty rectangle, so every drop lands outside.
    async function dropOutside(name: string, nth = 0) {
      const user = userEvent.setup();
      const row = draggableOf(name, nth)!;
      row.focus();
      await user.keyboard(" ");
      await user.keyboard(" ");
    }

    it("makes a sub-category dropped outside every block a category of its own", async () => {
      const food = await newCategory(accountId, "Food");
      const fruit = await newSubCategory(food, "Fruit");
      const apples = await newTransaction(accountId, food.id, fruit.id);
      await renderPage();
      await screen.findByText("Fruit");

      await dropOutside("Fruit");

      await waitFor(() => expect(draggableOf("Food")).not.toBeNull());
      expect(rowNames()).toEqual(["Food", "Fruit"]);
      expect(
        await storedRows(
          'select "category_id", "sub_category_id" from "transactions" where "id" = ?',
          [apples],
        ),
      ).toEqual([{ category_id: fruit.id, sub_category_id: null }]);
    });

    it("reports a move the database refuses and leaves the tree as it was", async () => {
      const food = await newCategory(accountId, "Food");
      const fruit = await newSubCategory(food, "Fruit");
      // A category with the sub-category's identifier is left over from an interrupted move.
      await storedRows(
        'insert into "categories" ("id", "name", "icon", "account_id") values (?, ?, null, ?)',
        [fruit.id, "Fruit", accountId],
      ).catch(() => {});
      await renderPage();
      await screen.findByText("Food");

      await dropOutside("Fruit");

      expect(
        await screen.findByText("An unexpected error occurred"),
      ).toBeTruthy();
      expect(rowNames()).toEqual(["Food", "Fruit", "Fruit"]);
    });

    it("sends no statement when a category is dropped outside every block", async () => {
      await newCategory(accountId, "Rent");
      await renderPage();
      await screen.findByText("Rent");
      const log = vi.mocked(console.log);
      log.mockClear();

      await dropOutside("Rent");

      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(log.mock.calls.map(([line]) => String(line))).not.toContainEqual(
        expect.stringMatching(/^Query: (insert|update|delete)/),
      );
      expect(rowNames()).toEqual(["Rent"]);
    });
  });
});
