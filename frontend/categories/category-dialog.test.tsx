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
import { CategoryDialog } from "./category-dialog";
import { CategoryDialogStore, type AnyCategory } from "./category-dialog-store";
import { newAccount, newCategory, newSubCategory } from "./testing/fixtures";
import { renderInApp } from "./testing/render";
import { connectStorage, storedRows } from "./testing/service-storage";

vi.mock("@/storage", () => import("./testing/service-storage"));

const pngBytes = Uint8Array.from([
  0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 1, 2,
]);
const pngDataUrl = `data:image/png;base64,${Buffer.from(pngBytes).toString("base64")}`;

function openDialog(category?: AnyCategory) {
  CategoryDialogStore.getState().setCategory(category);
  CategoryDialogStore.getState().setOpen(true);
}

const dialog = () => screen.findByRole("dialog");
const save = async (user: ReturnType<typeof userEvent.setup>) =>
  user.click(within(await dialog()).getByRole("button", { name: "Save" }));

const categoriesOf = (accountId: string) =>
  storedRows(
    'select "name", "icon" from "categories" where "account_id" = ? order by "rowid"',
    [accountId],
  );
const subCategoriesOf = (accountId: string) =>
  storedRows(
    'select "name", "icon", "category_id" from "sub_categories" where "account_id" = ? order by "rowid"',
    [accountId],
  );

describeWithSqlService("CategoryDialog", () => {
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

  async function renderDialog() {
    const user = userEvent.setup({ applyAccept: false });
    await renderInApp(<CategoryDialog accountId={accountId} />);
    return user;
  }

  describe("adding", () => {
    it("adds a category with a PNG icon, shows its preview, then closes and reports it", async () => {
      const user = await renderDialog();
      openDialog();
      const view = within(await dialog());
      expect(view.getByRole("heading").textContent).toBe("Add Category");
      expect(view.getByText("Create a new category")).toBeTruthy();

      await user.type(view.getByPlaceholderText("Category Name"), "Groceries");
      await user.upload(
        view.getByLabelText("Icon"),
        new File([pngBytes], "cart.png", { type: "image/png" }),
      );
      expect(
        (await view.findByAltText("Image Preview")).getAttribute("src"),
      ).toBe(pngDataUrl);
      await save(user);

      expect(
        await screen.findByText("Groceries has been added successfully"),
      ).toBeTruthy();
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      expect(await categoriesOf(accountId)).toEqual([
        { name: "Groceries", icon: pngDataUrl },
      ]);
      expect(CategoryDialogStore.getState()).toMatchObject({
        open: false,
        category: undefined,
      });
    });

    it.each([
      ["adds a sub-category under the chosen category", true],
      ["adds a top-level category when no main category is chosen", false],
    ])("with the switch on, %s", async (_, choose) => {
      const food = await newCategory(accountId, "Food");
      const user = await renderDialog();
      openDialog();
      const view = within(await dialog());
      const toggle = view.getByRole("switch", { name: "Add as sub-category" });
      await waitFor(() =>
        expect((toggle as HTMLButtonElement).disabled).toBe(false),
      );
      await user.click(toggle);
      await user.type(view.getByPlaceholderText("Category Name"), "Fruit");
      if (choose) {
        await user.click(view.getByRole("combobox", { name: "Main category" }));
        await user.click(await screen.findByRole("option", { name: "Food" }));
      }
      await save(user);

      await screen.findByText("Fruit has been added successfully");
      const [categories, subCategories] = [
        await categoriesOf(accountId),
        await subCategoriesOf(accountId),
      ];
      if (choose) {
        expect(categories).toEqual([{ name: "Food", icon: null }]);
        expect(subCategories).toEqual([
          { name: "Fruit", icon: null, category_id: food.id },
        ]);
      } else {
        expect(categories).toEqual([
          { name: "Food", icon: null },
          { name: "Fruit", icon: null },
        ]);
        expect(subCategories).toEqual([]);
      }
    });

    it("disables the switch while the account has no category, whatever other accounts have", async () => {
      const other = await newAccount();
      await newCategory(other, "Elsewhere");
      const user = userEvent.setup();
      const { queryClient } = await renderInApp(
        <CategoryDialog accountId={accountId} />,
      );
      openDialog();
      const view = within(await dialog());
      const toggle = view.getByRole("switch", { name: "Add as sub-category" });
      await waitFor(() =>
        expect(queryClient.getQueryState(["category"])?.status).toBe("success"),
      );
      expect((toggle as HTMLButtonElement).disabled).toBe(true);
      await user.click(toggle);
      expect(toggle.getAttribute("aria-checked")).toBe("false");
      expect(view.queryByRole("combobox")).toBeNull();
    });

    it("offers only the account's own categories as parents", async () => {
      const other = await newAccount();
      await newCategory(other, "Elsewhere");
      await newCategory(accountId, "Home");
      const user = await renderDialog();
      openDialog();
      const view = within(await dialog());
      const toggle = view.getByRole("switch", { name: "Add as sub-category" });
      await waitFor(() =>
        expect((toggle as HTMLButtonElement).disabled).toBe(false),
      );
      await user.click(toggle);
      await user.click(view.getByRole("combobox", { name: "Main category" }));
      expect(
        (await screen.findAllByRole("option")).map((o) => o.textContent),
      ).toEqual(["Home"]);
    });

    it.each([
      [
        "an icon of another type",
        new File(["GIF89a"], "a.gif", { type: "image/gif" }),
      ],
      ["an empty file", new File([], "empty.png", { type: "image/png" })],
    ])("refuses an empty name and %s, saving nothing", async (_, file) => {
      const user = await renderDialog();
      openDialog();
      const view = within(await dialog());
      await user.upload(view.getByLabelText("Icon"), file);
      await save(user);

      expect(await view.findByText("Name is required")).toBeTruthy();
      expect(
        view.getByText("Image is not a valid type. Must be JPG/PNG/SVG/WEBP"),
      ).toBeTruthy();
      expect(document.activeElement).toBe(
        view.getByPlaceholderText("Category Name"),
      );
      expect(await categoriesOf(accountId)).toEqual([]);
    });

    it("reports a refused statement and keeps the dialog open with its values", async () => {
      const food = await newCategory(accountId, "Food");
      const user = await renderDialog();
      openDialog();
      const view = within(await dialog());
      const toggle = view.getByRole("switch", { name: "Add as sub-category" });
      await waitFor(() =>
        expect((toggle as HTMLButtonElement).disabled).toBe(false),
      );
      await user.click(toggle);
      await user.type(view.getByPlaceholderText("Category Name"), "Fruit");
      await user.click(view.getByRole("combobox", { name: "Main category" }));
      await user.click(await screen.findByRole("option", { name: "Food" }));
      // The parent disappears before Save: the database refuses the sub-category.
      await storedRows('delete from "categories" where "id" = ?', [
        food.id,
      ]).catch(() => {});
      await save(user);

      expect(
        await screen.findByText(
          "An error occurred while trying trying to add category.",
        ),
      ).toBeTruthy();
      expect(screen.getByRole("dialog")).toBeTruthy();
      expect(
        view.getByPlaceholderText<HTMLInputElement>("Category Name").value,
      ).toBe("Fruit");
      expect(await subCategoriesOf(accountId)).toEqual([]);
    });
  });

  describe("editing", () => {
    it("renames a sub-category in its own table and keeps its untouched icon", async () => {
      const food = await newCategory(accountId, "Food");
      const fruit = await newSubCategory(food, "Fruit", pngDataUrl);
      const user = await renderDialog();
      openDialog(fruit);
      const view = within(await dialog());
      expect(view.getByRole("heading").textContent).toBe("Edit Category");
      expect(view.getByText("Update an existing category")).toBeTruthy();
      expect(view.queryByRole("switch")).toBeNull();
      expect(
        (await view.findByAltText("Image Preview")).getAttribute("src"),
      ).toBe(pngDataUrl);

      const name = view.getByPlaceholderText("Category Name");
      await user.clear(name);
      await user.type(name, "Berries");
      await save(user);

      expect(await screen.findByText("Berries has been updated.")).toBeTruthy();
      expect(await categoriesOf(accountId)).toEqual([
        { name: "Food", icon: null },
      ]);
      expect(await subCategoriesOf(accountId)).toEqual([
        { name: "Berries", icon: pngDataUrl, category_id: food.id },
      ]);
    });

    it("clears an icon without saving, then stores null on Save", async () => {
      const rent = await newCategory(accountId, "Rent", pngDataUrl);
      const user = await renderDialog();
      openDialog(rent);
      const view = within(await dialog());
      await view.findByAltText("Image Preview");

      await user.click(view.getByRole("button", { name: "Clear icon" }));
      expect(view.queryByAltText("Image Preview")).toBeNull();
      expect(view.queryByRole("button", { name: "Clear icon" })).toBeNull();
      expect(screen.getByRole("dialog")).toBeTruthy();
      expect(await categoriesOf(accountId)).toEqual([
        { name: "Rent", icon: pngDataUrl },
      ]);

      await save(user);
      await screen.findByText("Rent has been updated.");
      expect(await categoriesOf(accountId)).toEqual([
        { name: "Rent", icon: null },
      ]);
    });

    it.each([
      ["an empty file's data URL", "data:"],
      ["text that is no data URL", "restored text"],
    ])(
      "opens a category whose stored icon is %s without a preview, and saves it as no icon",
      async (_, icon) => {
        const rent = await newCategory(accountId, "Rent", icon);
        const user = await renderDialog();
        openDialog(rent);
        const view = within(await dialog());
        expect(
          view.getByPlaceholderText<HTMLInputElement>("Category Name").value,
        ).toBe("Rent");
        expect(view.queryByAltText("Image Preview")).toBeNull();
        expect(view.queryByRole("button", { name: "Clear icon" })).toBeNull();

        await save(user);
        await screen.findByText("Rent has been updated.");
        expect(await categoriesOf(accountId)).toEqual([
          { name: "Rent", icon: null },
        ]);
      },
    );

    it("keeps abandoned typing after Cancel, and forgets the record after a save", async () => {
      const rent = await newCategory(accountId, "Rent");
      const user = await renderDialog();
      openDialog(rent);
      let name = within(await dialog()).getByPlaceholderText("Category Name");
      await user.type(name, " and bills");
      await user.click(
        within(await dialog()).getByRole("button", { name: "Cancel" }),
      );
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      expect(CategoryDialogStore.getState().open).toBe(false);

      openDialog(rent);
      name = within(await dialog()).getByPlaceholderText("Category Name");
      expect((name as HTMLInputElement).value).toBe("Rent and bills");
      await save(user);
      await screen.findByText("Rent and bills has been updated.");

      // After a save the dialog forgets the record: the next "Add" starts empty.
      openDialog();
      const view = within(await dialog());
      expect(view.getByRole("heading").textContent).toBe("Add Category");
      expect(
        view.getByPlaceholderText<HTMLInputElement>("Category Name").value,
      ).toBe("");
    });
  });
});
