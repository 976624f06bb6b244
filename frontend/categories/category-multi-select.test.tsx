import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useForm } from "react-hook-form";
import { afterAll, beforeAll, beforeEach, expect, it, vi } from "vitest";
import "@/ui/test-dom";
import {
  describeWithSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { Form } from "@/ui/form";
import { CategoryMultiSelect } from "./category-multi-select";
import { newAccount, newCategory, newSubCategory } from "./testing/fixtures";
import { renderInApp } from "./testing/render";
import { connectStorage } from "./testing/service-storage";

vi.mock("@/storage", () => import("./testing/service-storage"));

function InForm(props: Parameters<typeof CategoryMultiSelect>[0]) {
  const form = useForm();
  return (
    <Form {...form}>
      <form>
        <CategoryMultiSelect {...props} />
      </form>
    </Form>
  );
}

const trigger = () =>
  screen.findByRole("button", { name: /selected|Select a category/ });

describeWithSqlService("CategoryMultiSelect", () => {
  let service: SqlService;
  let accountId: string;

  beforeAll(async () => {
    service = await connectStorage();
  });
  afterAll(() => service?.stop());
  beforeEach(async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    accountId = await newAccount();
  });

  it.each([
    ["outside an account", () => "/"],
    ["in an account without categories", () => `/${accountId}`],
  ])("offers nothing %s", async (_, path) => {
    await newCategory(await newAccount(), "Elsewhere");
    await renderInApp(
      <InForm selectedIds={[]} onSelectChange={() => {}} />,
      path(),
    );
    const button = await trigger();
    expect(button.textContent).toBe("Select a category");
    expect((button as HTMLButtonElement).disabled).toBe(true);
  });

  it("counts the selected identifiers, known or not, and shows the given message", async () => {
    const rent = await newCategory(accountId, "Rent");
    await renderInApp(
      <InForm
        selectedIds={[rent.id, "gone"]}
        onSelectChange={() => {}}
        error="Pick one"
      />,
      `/${accountId}`,
    );
    expect((await trigger()).textContent).toBe("2 selected");
    expect(screen.getByText("Category")).toBeTruthy();
    expect(screen.getByText("Pick one")).toBeTruthy();
  });

  it("checks sub-categories and categories without any, never a category that has some", async () => {
    const user = userEvent.setup();
    const food = await newCategory(accountId, "Food");
    const fruit = await newSubCategory(food, "Fruit");
    const rent = await newCategory(accountId, "Rent");
    const onSelectChange = vi.fn();
    await renderInApp(
      <InForm
        selectedIds={[fruit.id]}
        onSelectChange={onSelectChange}
        label=""
      />,
      `/${accountId}`,
    );
    expect(screen.queryByText("Category")).toBeNull();

    await user.click(await trigger());
    expect(screen.getByRole("menuitem", { name: "Food" })).toBeTruthy();
    expect(screen.queryByRole("menuitemcheckbox", { name: /Food/ })).toBeNull();
    await user.click(screen.getByRole("menuitemcheckbox", { name: "Rent" }));
    expect(onSelectChange).toHaveBeenLastCalledWith(rent.id, true);
    await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());

    await user.click(await trigger());
    screen.getByRole("menuitem", { name: "Food" }).focus();
    await user.keyboard("{ArrowRight}");
    const checked = await screen.findByRole("menuitemcheckbox", {
      name: "Fruit",
    });
    expect(checked.getAttribute("aria-checked")).toBe("true");
    await waitFor(() => expect(document.activeElement).toBe(checked));
    await user.keyboard("{Enter}");
    expect(onSelectChange).toHaveBeenLastCalledWith(fruit.id, false);
  });
});
