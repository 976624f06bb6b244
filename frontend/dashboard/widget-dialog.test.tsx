import { createId } from "@paralleldrive/cuid2";
import { screen, waitFor } from "@testing-library/react";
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
import { newAccount, newCategory } from "@/categories/testing/fixtures";
import {
  connectStorage,
  storedRows,
} from "@/categories/testing/service-storage";
import { WidgetDialogStore } from "./widget-dialog-store";
import { cardConfig, storeWidget } from "./testing/stored-widgets";
import {
  choose,
  editor,
  messages,
  openEditor,
  renderEditor,
  save,
  type User,
} from "./testing/editor";

vi.mock("@/storage", () => import("@/categories/testing/service-storage"));

async function storedWidgets(accountId: string) {
  const rows = await storedRows(
    'select "name", "x", "y", "width", "height", "config" from "widgets" where "account_id" = ? order by "rowid"',
    [accountId],
  );
  return rows.map((row) => ({
    ...row,
    config: JSON.parse(String(row.config)) as Record<string, unknown>,
  }));
}

async function typeName(user: User, name: string) {
  const view = await editor();
  const input = view.getByPlaceholderText("Name");
  await user.clear(input);
  await user.type(input, name);
}

describeWithSqlService("WidgetDialog", () => {
  let service: SqlService;
  let accountId: string;

  beforeAll(async () => {
    service = await connectStorage();
  });
  afterAll(() => service?.stop());
  beforeEach(async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    accountId = await newAccount();
    WidgetDialogStore.setState({ open: false, editingWidget: undefined });
  });

  describe("saving", () => {
    it("stores a new card with only its own members, placed beside the account's widgets", async () => {
      await storeWidget(accountId, "Existing", cardConfig);
      const { user } = await renderEditor(accountId);
      openEditor();
      await typeName(user, "Spent");
      // Visiting the bar chart leaves members the card does not have.
      await choose(user, "X Axis", "Month");
      await choose(user, "Aggregation Function", "Sum");
      await choose(user, "Widget Type", "Card");
      await choose(user, "Display Value", "Sum");
      await save(user);

      await screen.findByText("Widget has been added successfully");
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      const [, stored] = await storedWidgets(accountId);
      expect(stored).toEqual({
        name: "Spent",
        x: 2,
        y: 0,
        width: 2,
        height: 2,
        config: {
          type: "Card",
          filters: [],
          convertToAbsolute: false,
          displayValue: "Sum",
          sortByColumns: [],
          name: "Spent",
        },
      });
    });

    it("writes an edit over the widget's row, keeping its place, and says so as for a new one", async () => {
      const widget = await storeWidget(accountId, "Old", cardConfig, {
        x: 4,
        y: 3,
      });
      const { user } = await renderEditor(accountId);
      openEditor(widget);
      const view = await editor();
      expect(view.getByPlaceholderText<HTMLInputElement>("Name").value).toBe(
        "Old",
      );
      await typeName(user, "New");
      await choose(user, "Display Value", "Average");
      await save(user);

      await screen.findByText("Widget has been added successfully");
      expect(await storedWidgets(accountId)).toEqual([
        {
          name: "New",
          x: 4,
          y: 3,
          width: 2,
          height: 2,
          config: { ...cardConfig, displayValue: "Average", name: "New" },
        },
      ]);
    });

    it("keeps the dialog open with its values when the row cannot be stored", async () => {
      // No account has this id, so the row breaks its foreign key.
      const { user } = await renderEditor(createId());
      openEditor();
      await typeName(user, "Orphan");
      await choose(user, "Widget Type", "Card");
      await choose(user, "Display Value", "Count");
      await save(user);

      await screen.findByText(
        "An error occurred while trying to create widget.",
      );
      const view = await editor();
      expect(view.getByPlaceholderText<HTMLInputElement>("Name").value).toBe(
        "Orphan",
      );
    });
  });

  describe("after a grouped chart is saved", () => {
    /** The editor's fields as they read on screen. */
    async function shownForm() {
      const view = await editor();
      const select = (label: string) =>
        view.queryByRole("combobox", { name: label })?.textContent ?? null;
      return {
        name: view.getByPlaceholderText<HTMLInputElement>("Name").value,
        type: select("Widget Type"),
        xAxis: select("X Axis"),
        aggregation: select("Aggregation Function"),
        grouping: view
          .getByRole("switch", { name: "Enable grouping" })
          .getAttribute("aria-checked"),
        groupField: select("Field"),
        sort: view.getByRole("radio", { name: "Ascending" }).ariaChecked,
        limit: view.getByPlaceholderText<HTMLInputElement>("Limit").value,
        messages: await messages(),
      };
    }

    it.each([
      ["bar chart", "Bar Chart", undefined],
      ["line chart", "Line Chart", "Line"],
      ["area chart", "Line Chart", "Area"],
    ])(
      "a grouped %s leaves Add Widget at the defaults, and a plain chart saves",
      async (_, type, lineType) => {
        const { user } = await renderEditor(accountId);
        openEditor();
        await typeName(user, "Grouped");
        await choose(user, "Widget Type", type);
        await choose(user, "X Axis", "Month");
        await choose(user, "Aggregation Function", "Sum");
        await user.click(
          (await editor()).getByRole("switch", { name: "Enable grouping" }),
        );
        await choose(user, "Field", "Subcategory");
        if (lineType) await choose(user, "Type", lineType);
        await save(user);
        await screen.findByText("Widget has been added successfully");
        await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

        openEditor();
        expect(await shownForm()).toEqual({
          name: "",
          type: "Bar Chart",
          xAxis: "Select a field",
          aggregation: "Select an aggregation function",
          grouping: "false",
          groupField: null,
          sort: "true",
          limit: "0",
          messages: [],
        });

        await typeName(user, "Plain");
        await choose(user, "X Axis", "Month");
        await choose(user, "Aggregation Function", "Sum");
        await save(user);
        // The dialog closes once the widget is stored.
        await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
        const [grouped, plain] = await storedWidgets(accountId);
        expect(grouped.config.groupBy).toEqual({
          field: "Subcategory",
          isStacked: false,
          ...(lineType && { lineType }),
        });
        expect(plain).toMatchObject({
          name: "Plain",
          config: { type: "Bar Chart", groupBy: null },
        });
      },
    );
  });

  describe("filling the form", () => {
    it("shows a half-filled new widget again, and the defaults after an edit", async () => {
      const widget = await storeWidget(accountId, "Stored", cardConfig);
      const { user } = await renderEditor(accountId);
      const name = async () =>
        (await editor()).getByPlaceholderText<HTMLInputElement>("Name").value;

      openEditor();
      await typeName(user, "Half");
      await user.click(
        (await editor()).getByRole("button", { name: "Cancel" }),
      );
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      openEditor();
      expect(await name()).toBe("Half");

      WidgetDialogStore.getState().setOpen(false);
      openEditor(widget);
      expect(await name()).toBe("Stored");
      WidgetDialogStore.getState().setOpen(false);
      openEditor();
      await waitFor(async () => expect(await name()).toBe(""));
      expect(
        (await editor()).getByRole("combobox", { name: "Widget Type" })
          .textContent,
      ).toBe("Bar Chart");
    });
  });

  describe("messages", () => {
    it.each([
      ["", "Limit is invalid"],
      ["-1", "Limit cannot be negative"],
    ])("a limit of %j is refused with %j", async (limit, message) => {
      const { user } = await renderEditor(accountId);
      openEditor();
      await typeName(user, "Limited");
      const input = (await editor()).getByPlaceholderText("Limit");
      await user.clear(input);
      if (limit) await user.type(input, limit);
      await save(user);
      await waitFor(async () => expect(await messages()).toContain(message));
      expect(await storedWidgets(accountId)).toEqual([]);
    });

    it("refuses a grouped line chart until its type is chosen", async () => {
      const { user } = await renderEditor(accountId);
      openEditor();
      await typeName(user, "Lines");
      await choose(user, "Widget Type", "Line Chart");
      await choose(user, "X Axis", "Month");
      await choose(user, "Aggregation Function", "Sum");
      await user.click(
        (await editor()).getByRole("switch", { name: "Enable grouping" }),
      );
      await save(user);
      await waitFor(async () =>
        expect(await messages()).toEqual(["Line chart type is required"]),
      );

      await choose(user, "Type", "Area");
      await waitFor(async () => expect(await messages()).toEqual([]));
      await save(user);
      await screen.findByText("Widget has been added successfully");
      const [stored] = await storedWidgets(accountId);
      expect(stored?.config.groupBy).toEqual({
        field: "Category",
        isStacked: false,
        lineType: "Area",
      });
    });

    it("names every missing member of a new widget", async () => {
      const { user } = await renderEditor(accountId);
      openEditor();
      await save(user);
      await waitFor(async () =>
        expect(await messages()).toEqual([
          "Widget name is required",
          "X Axis is required",
          "Aggregation function is required",
        ]),
      );
    });
  });

  describe("filters", () => {
    async function addFilter(user: User) {
      await user.click(
        (await editor()).getByRole("button", { name: "Add filter" }),
      );
    }

    it.each([
      // from field and operator, to field: the operator kept or replaced
      ["Title", "Equals", "Amount", "Equals"],
      ["Title", "Includes", "Date", "Before"],
      ["Amount", "Greater Than", "Payee", "Includes"],
      ["Date", "Equals", "Description", "Equals"],
    ])(
      "a %s filter with %s changed to %s gets %s and an empty value",
      async (from, operator, to, kept) => {
        const { user } = await renderEditor(accountId);
        openEditor();
        await addFilter(user);
        if (from !== "Title") await choose(user, "Field", from);
        await choose(user, "Operator", operator);
        if (from !== "Date") {
          await user.type(
            (await editor()).getAllByRole("textbox").at(-1)!,
            "5",
          );
        }
        await choose(user, "Field", to);
        const view = await editor();
        expect(
          view.getAllByRole("combobox", { name: "Operator" })[0].textContent,
        ).toBe(kept);
        if (to === "Date") {
          expect(
            view.getByRole("button", { name: /Select a date/ }),
          ).toBeTruthy();
        } else {
          expect(
            view.getAllByRole<HTMLInputElement>("textbox").at(-1)!.value,
          ).toBe("");
        }
      },
    );

    it("refuses a category filter until an entry is ticked", async () => {
      await newCategory(accountId, "Food");
      const { user } = await renderEditor(accountId);
      openEditor();
      await typeName(user, "Food spending");
      await choose(user, "Widget Type", "Card");
      await choose(user, "Display Value", "Sum");
      await addFilter(user);
      await choose(user, "Field", "Category");
      await save(user);
      await waitFor(async () =>
        expect(await messages()).toEqual(["Category is required"]),
      );
      expect(await storedWidgets(accountId)).toEqual([]);
    });

    it("stores a reversed amount filter as a number", async () => {
      const { user } = await renderEditor(accountId);
      openEditor();
      await typeName(user, "Big");
      await choose(user, "Widget Type", "Card");
      await choose(user, "Display Value", "Count");
      await addFilter(user);
      await choose(user, "Field", "Amount");
      await choose(user, "Operator", "Greater Than");
      await user.type(
        (await editor()).getAllByRole("textbox").at(-1)!,
        " 12.5 ",
      );
      await user.click(
        (await editor()).getByRole("button", { name: "Reverse Condition" }),
      );
      await save(user);
      await screen.findByText("Widget has been added successfully");
      const [stored] = await storedWidgets(accountId);
      expect(stored?.config.filters).toEqual([
        {
          field: "Amount",
          operator: "Greater Than",
          value: 12.5,
          reverseFilter: true,
        },
      ]);
    });
  });

  describe("table and sort lists", () => {
    it("moves columns between the lists, and offers no more sort columns once all sixteen are used", async () => {
      const { user } = await renderEditor(accountId);
      openEditor();
      await choose(user, "Widget Type", "Table");
      const view = await editor();
      await user.click(view.getByRole("button", { name: "Amount" }));
      await user.click(view.getByRole("button", { name: "Title" }));
      const selected = () =>
        [
          ...document.querySelectorAll(
            '[data-slot="selected-columns"] span.flex-1',
          ),
        ].map((element) => element.textContent);
      expect(selected()).toEqual(["Amount", "Title"]);
      await user.click(view.getByRole("button", { name: "Remove Amount" }));
      expect(selected()).toEqual(["Title"]);

      await user.click(
        view.getByRole("button", { name: "Select all columns" }),
      );
      expect(selected()).toHaveLength(16);
      expect(selected()[0]).toBe("Title");
      expect(
        document.querySelector('[data-slot="available-columns"]')?.children,
      ).toHaveLength(0);
      await user.click(
        view.getByRole("button", { name: "Clear selected columns" }),
      );
      expect(selected()).toEqual([]);

      const addSort = () =>
        view.queryByRole("button", { name: "Add sort by column" });
      for (let count = 0; count < 16; count++) await user.click(addSort()!);
      expect(addSort()).toBeNull();
      expect(screen.getByRole("dialog")).toBeTruthy();
      const columns = view.getAllByRole("combobox", { name: "Column" });
      expect(columns.map((select) => select.textContent)).toEqual([
        "Title",
        "Description",
        "Payee",
        "Date",
        "Day",
        "Month",
        "Year",
        "Amount",
        "Balance",
        "Category",
        "Subcategory",
        "Sum",
        "Average",
        "Min",
        "Max",
        "Count",
      ]);

      await save(user);
      await waitFor(async () =>
        expect(await messages()).toContain(
          "Table must have at least one column",
        ),
      );
    }, 90_000);
  });
});
