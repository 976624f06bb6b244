import { afterAll, beforeAll, expect, it, vi } from "vitest";
import { newAccount } from "@/categories/testing/fixtures";
import {
  connectStorage,
  storedRows,
} from "@/categories/testing/service-storage";
import {
  describeWithSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { cardConfig, storeWidget } from "./testing/stored-widgets";
import { saveWidgetPlacements } from "./widget-writes";

vi.mock("@/storage", () => import("@/categories/testing/service-storage"));

describeWithSqlService("saving the layout", () => {
  let service: SqlService;

  beforeAll(async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    service = await connectStorage();
  });
  afterAll(() => service?.stop());

  const positions = (accountId: string) =>
    storedRows(
      'select "name", "x", "y", "width", "height" from "widgets" where "account_id" = ? order by "name"',
      [accountId],
    );

  it("stores every position, or none when one is refused", async () => {
    const accountId = await newAccount();
    const a = await storeWidget(accountId, "A", cardConfig);
    const b = await storeWidget(accountId, "B", cardConfig, { x: 2, y: 0 });

    await saveWidgetPlacements([
      { i: a.id, x: 0, y: 2, w: 3, h: 1 },
      { i: b.id, x: 5, y: 0, w: 2, h: 4 },
    ]);
    const saved = [
      { name: "A", x: 0, y: 2, width: 3, height: 1 },
      { name: "B", x: 5, y: 0, width: 2, height: 4 },
    ];
    expect(await positions(accountId)).toEqual(saved);

    // A position that is no number is stored as null, which the table refuses.
    await expect(
      saveWidgetPlacements([
        { i: a.id, x: 6, y: 6, w: 2, h: 2 },
        { i: b.id, x: Number.NaN, y: 0, w: 2, h: 2 },
      ]),
    ).rejects.toThrow(/statement 1: .*NOT NULL/);
    expect(await positions(accountId)).toEqual(saved);
  });
});
