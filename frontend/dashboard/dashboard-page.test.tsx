import { createId } from "@paralleldrive/cuid2";
import { screen, waitFor } from "@testing-library/react";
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
import { newAccount } from "@/categories/testing/fixtures";
import { renderInApp } from "@/categories/testing/render";
import {
  appDb,
  connectStorage,
  storedRows,
  widgets,
} from "@/categories/testing/service-storage";
import {
  describeWithSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { DashboardGrid } from "./dashboard-grid";
import { cardConfig, storeWidget } from "./testing/stored-widgets";
import { DashboardView } from "./dashboard-page";
import type { WidgetPlacement } from "./widget-writes";

vi.mock("@/storage", () => import("@/categories/testing/service-storage"));

// jsdom lays nothing out: every observed element measures 1000 by 800 px.
class FixedSizeObserver implements ResizeObserver {
  constructor(private readonly callback: ResizeObserverCallback) {}
  observe(target: Element) {
    const size = [{ inlineSize: 1000, blockSize: 800 }];
    const entry = {
      target,
      contentRect: { width: 1000, height: 800 } as DOMRectReadOnly,
      contentBoxSize: size,
      borderBoxSize: size,
      devicePixelContentBoxSize: size,
    };
    queueMicrotask(() => this.callback([entry], this));
  }
  unobserve() {}
  disconnect() {}
}

beforeAll(() => {
  vi.stubGlobal("ResizeObserver", FixedSizeObserver);
});

/** Each item's left, top, width and height in pixels, as the grid places it. */
function placed() {
  return [...document.querySelectorAll<HTMLElement>(".react-grid-item")].map(
    (item) => {
      const [, left, top] =
        /translate\((-?[\d.]+)px, ?(-?[\d.]+)px\)/.exec(item.style.transform) ??
        [];
      return [
        Number(left),
        Number(top),
        parseFloat(item.style.width),
        parseFloat(item.style.height),
      ];
    },
  );
}

describe("DashboardGrid at a width of 1000 px", () => {
  it.each<[string, WidgetPlacement, number[]]>([
    ["x 1, width 2", { i: "a", x: 1, y: 0, w: 2, h: 1 }, [91, 8, 157, 100]],
    [
      "x 10, width 2 (ending at 992)",
      { i: "a", x: 10, y: 0, w: 2, h: 1 },
      [835, 8, 157, 100],
    ],
    ["y 1, height 2", { i: "a", x: 0, y: 1, w: 1, h: 2 }, [8, 116, 75, 208]],
    ["full width", { i: "a", x: 0, y: 3, w: 12, h: 1 }, [8, 332, 984, 100]],
  ])("places an item at %s", async (_, item, box) => {
    const { render } = await import("@testing-library/react");
    render(
      <DashboardGrid layout={[item]} editing={false} onLayoutChange={() => {}}>
        <div key="a">A</div>
      </DashboardGrid>,
    );
    await waitFor(() => expect(placed()).toEqual([box]));
  });

  it("is as high as its lowest item and 16 px of padding", async () => {
    const { render } = await import("@testing-library/react");
    render(
      <DashboardGrid
        layout={[
          { i: "a", x: 0, y: 0, w: 2, h: 2 },
          { i: "b", x: 4, y: 2, w: 2, h: 2 },
        ]}
        editing={false}
        onLayoutChange={() => {}}
      >
        <div key="a">A</div>
        <div key="b">B</div>
      </DashboardGrid>,
    );
    const grid = await waitFor(() => {
      const element = document.querySelector<HTMLElement>(".react-grid-layout");
      if (!element) throw new Error("no grid yet");
      return element;
    });
    expect(grid.style.height).toBe("440px");
  });
});

describeWithSqlService("DashboardView", () => {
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

  const render = () =>
    renderInApp(<DashboardView accountId={accountId} />, `/${accountId}`);

  const storeCard = (name: string, x: number, y: number) =>
    storeWidget(accountId, name, { ...cardConfig, name }, { x, y });

  it("shows the empty state, whose layout save writes nothing and says it saved", async () => {
    const user = userEvent.setup();
    await render();
    await screen.findByText("No Widgets Yet");
    screen.getByText(
      "You haven't created any widgets yet. Get started by creating your first widget.",
    );
    await user.click(screen.getByRole("button", { name: "Edit Layout" }));
    screen.getByRole("button", { name: "Cancel" });
    await user.click(screen.getByRole("button", { name: "Save Layout" }));
    await screen.findByText("Layout has been saved.");
    await screen.findByRole("button", { name: "Edit Layout" });
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
  });

  it("shows only the account's widgets, and stores overlapping ones one below the other at the next save", async () => {
    const user = userEvent.setup();
    await storeCard("First", 0, 0);
    await storeCard("Second", 1, 1);
    const other = await newAccount();
    await appDb.insert(widgets).values({
      id: createId(),
      name: "Elsewhere",
      x: 6,
      y: 0,
      width: 2,
      height: 2,
      config: {},
      accountId: other,
    });
    await render();
    await screen.findByText("First");
    screen.getByText("Second");
    expect(screen.queryByText("Elsewhere")).toBeNull();
    await waitFor(() =>
      expect(placed()).toEqual([
        [8, 8, 157, 208],
        [91, 224, 157, 208],
      ]),
    );

    await user.click(screen.getByRole("button", { name: "Edit Layout" }));
    await user.click(screen.getByRole("button", { name: "Save Layout" }));
    await screen.findByText("Layout has been saved.");
    expect(
      await storedRows(
        'select "name", "x", "y", "width", "height" from "widgets" where "account_id" = ? order by "name"',
        [accountId],
      ),
    ).toEqual([
      { name: "First", x: 0, y: 0, width: 2, height: 2 },
      { name: "Second", x: 1, y: 2, width: 2, height: 2 },
    ]);
  });

  it("places a widget added while the page is shown beside the others", async () => {
    await storeCard("First", 0, 0);
    const { queryClient } = await render();
    await screen.findByText("First");
    await storeCard("Added", 2, 0);
    await queryClient.invalidateQueries({ queryKey: ["widget"] });
    await screen.findByText("Added");
    await waitFor(() =>
      expect(placed().map(([left, top]) => [left, top])).toEqual([
        [8, 8],
        [173, 8],
      ]),
    );
    screen.getByText("First");
  });

  it("shows a card's value, and deletes the widget from its menu without asking", async () => {
    const user = userEvent.setup();
    await storeCard("Transactions counted this month", 0, 0);
    await render();
    // A card over no transactions counts 0.
    await screen.findByText("0");
    // A long name is cut to one line; hovering shows all of it.
    expect(screen.getByText("Transactions counted this month").title).toBe(
      "Transactions counted this month",
    );
    await user.click(screen.getByRole("button", { name: "Widget menu" }));
    await user.click(await screen.findByRole("menuitem", { name: "Delete" }));
    await screen.findByText("Widget has been deleted");
    await screen.findByText("No Widgets Yet");
    expect(
      await storedRows('select "id" from "widgets" where "account_id" = ?', [
        accountId,
      ]),
    ).toEqual([]);
  });
});
