// Where the local time is ahead of UTC, a fixed day is stored as the evening before in UTC.
process.env.TZ = "Asia/Tokyo";

import { screen, within } from "@testing-library/react";
import { afterAll, beforeAll, expect, it, vi } from "vitest";
import "@/ui/test-dom";
import {
  describeWithSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { newAccount } from "@/categories/testing/fixtures";
import {
  connectStorage,
  storedRows,
} from "@/categories/testing/service-storage";
import {
  choose,
  editor,
  openEditor,
  renderEditor,
  save,
} from "./testing/editor";

vi.mock("@/storage", () => import("@/categories/testing/service-storage"));

describeWithSqlService("a fixed date filter east of UTC", () => {
  let service: SqlService;

  beforeAll(async () => {
    service = await connectStorage();
  });
  afterAll(() => service?.stop());

  it("stores the chosen day's local midnight and shows that day chosen again", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const accountId = await newAccount();
    const { user } = await renderEditor(accountId);
    openEditor();
    await user.type((await editor()).getByPlaceholderText("Name"), "Since");
    await choose(user, "Widget Type", "Card");
    await choose(user, "Display Value", "Count");
    await user.click(
      (await editor()).getByRole("button", { name: "Add filter" }),
    );
    await choose(user, "Field", "Date");
    await user.click(
      (await editor()).getByRole("button", { name: /Select a date/ }),
    );
    await user.click(await screen.findByText("Fixed Date"));
    const calendar = within(await screen.findByRole("grid", { hidden: true }));
    await user.click(
      calendar.getByRole("button", { name: /15th/, hidden: true }),
    );

    const now = new Date();
    const chosen = new Date(now.getFullYear(), now.getMonth(), 15);
    const trigger = async () =>
      (await editor()).getByRole("button", {
        name: new RegExp(`15th, ${now.getFullYear()}`),
      });
    await trigger();
    expect(chosen.toISOString()).toMatch(/T15:00:00\.000Z$/);

    await user.keyboard("{Escape}");
    await user.click(await trigger());
    await user.click(await screen.findByText("Fixed Date"));
    const reopened = within(await screen.findByRole("grid", { hidden: true }));
    expect(
      reopened
        .getByRole("button", { name: /15th/, hidden: true })
        .closest("td")
        ?.getAttribute("aria-selected"),
    ).toBe("true");
    await user.keyboard("{Escape}");

    await save(user);
    await screen.findByText("Widget has been added successfully");
    const [row] = await storedRows(
      'select "config" from "widgets" where "account_id" = ?',
      [accountId],
    );
    const config = JSON.parse(String(row?.config)) as { filters: unknown };
    expect(config.filters).toEqual([
      {
        field: "Date",
        operator: "Equals",
        value: chosen.toISOString(),
        reverseFilter: false,
      },
    ]);
  });
});
