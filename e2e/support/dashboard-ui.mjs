// The dashboard in the driven window: an account with a small ledger, the widget editor's
// fields by their labels, the figures as a user reads them (hovering over bars and slices for
// their tooltips), and the widgets' rows in the database file.
import { Origin } from "selenium-webdriver";
import { waitFor, withTimeout } from "./harness.mjs";
import { insertAccount, insertTransaction, localDay, sql } from "./records.mjs";
import { fill, press, stored } from "./transactions-ui.mjs";
import { choose, find, waitForPath, waitForText, xpath } from "./window-ui.mjs";

const LIMIT = 15_000;

/** The combobox of the editor's field labelled `label` (the `nth` of them, from 1). */
export const fieldSelect = (label, nth = 1) =>
  `(//*[@role="dialog"]//label[normalize-space()="${label}"]/following-sibling::button[@role="combobox"])[${nth}]`;

/** Opens the editor for a new widget from the page's header. */
export async function openNewWidget(page) {
  await press(page, xpath.button("Add Widget"));
  await find(page, xpath.dialog);
}

/** Chooses `option` in the editor's select labelled `label`, and waits to see it chosen. */
export async function chooseField(page, label, option, nth = 1) {
  await choose(page, fieldSelect(label, nth), option);
  const shown = (path) =>
    document.evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue?.textContent;
  await waitFor(
    async () => (await page.run(shown, fieldSelect(label, nth))) === option,
    LIMIT,
    `${label} to show ${option}`,
  );
}

/** Replaces the editor's name as a person does: selects what is there and types over it. */
export const nameWidget = (page, name) => fill(page, "Name", name);

/**
 * Runs `act` and waits for the toast reading `text` that it brings. Toasts are recorded as they
 * appear: one leaves after a few seconds, which a busy machine may take between two looks.
 */
export async function withToast(page, text, act) {
  await page.run(() => {
    window.__shownToasts = [];
    window.__toastWatch?.disconnect();
    window.__toastWatch = new MutationObserver(() => {
      for (const toast of document.querySelectorAll("[data-sonner-toast]")) window.__shownToasts.push(toast.textContent);
    });
    window.__toastWatch.observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  await act();
  await waitFor(
    () => page.run((wanted) => window.__shownToasts.some((shown) => shown.includes(wanted)), text),
    LIMIT,
    `the toast ${JSON.stringify(text)}`,
  );
}

/** Presses "Save", waits for the toast that the widget is stored and for the dialog to close. */
export async function saveWidget(page) {
  await withToast(page, "Widget has been added successfully", () =>
    press(page, `//*[@role="dialog"]//button[normalize-space()="Save"]`),
  );
  await waitFor(() => page.run(() => document.querySelector('[role="dialog"]') === null), LIMIT, "the editor to close");
}

/** The card of the widget named `name`. */
export const cardPath = (name) =>
  `//*[@data-slot="widget-card"][./div[normalize-space()=${JSON.stringify(name)}]]`;

export async function waitForCard(page, name) {
  return find(page, cardPath(name));
}

/** Opens the menu of the widget named `name` and chooses `item`. */
export async function widgetMenu(page, name, item) {
  await press(page, `${cardPath(name)}//button[@aria-label="Widget menu"]`);
  await press(page, xpath.menuItem(item));
}

/** The texts of the widget's body, line by line. */
export function cardText(page, name) {
  return page.run(
    (title) =>
      [...document.querySelectorAll('[data-slot="widget-card"]')]
        .find((card) => card.children[1]?.textContent === title)
        ?.children[2]?.innerText.trim() ?? null,
    name,
  );
}

/** A table widget's body rows, each as its cells' texts. */
export function tableCells(page, name) {
  return page.run(
    (title) =>
      [
        ...([...document.querySelectorAll('[data-slot="widget-card"]')]
          .find((card) => card.children[1]?.textContent === title)
          ?.querySelectorAll("tbody tr") ?? []),
      ].map((row) => [...row.children].map((cell) => cell.textContent)),
    name,
  );
}

/**
 * Moves the pointer over each of the widget's marks (`selector`: bars or sectors) in turn and
 * reads the tooltip it shows: [heading or series, value] pairs as the tooltip's text lines.
 */
export async function tooltips(page, name, selector) {
  const centres = await waitFor(
    () =>
      page.run(
        (title, marks) => {
          const card = [...document.querySelectorAll('[data-slot="widget-card"]')].find(
            (each) => each.children[1]?.textContent === title,
          );
          const found = [...(card?.querySelectorAll(marks) ?? [])];
          if (found.length === 0) return null;
          return found.map((mark) => {
            const box = mark.getBoundingClientRect();
            if (!mark.closest(".recharts-pie-sector")) {
              return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
            }
            // A slice's path runs along its outer arc and then to the pie's centre and back:
            // aim at two thirds of the way from the centre to the middle of that arc.
            const total = mark.getTotalLength();
            const start = mark.getPointAtLength(0);
            const centre = mark.getPointAtLength(total);
            let radius = 0;
            for (let at = total; at > 0; at -= 1) {
              const point = mark.getPointAtLength(at);
              if (Math.hypot(point.x - centre.x, point.y - centre.y) < 0.5) continue;
              radius = Math.hypot(start.x - centre.x, start.y - centre.y);
              break;
            }
            const arc = mark.getPointAtLength((total - 2 * radius) / 2);
            const matrix = mark.getScreenCTM();
            const aim = new DOMPoint(
              centre.x + ((arc.x - centre.x) * 2) / 3,
              centre.y + ((arc.y - centre.y) * 2) / 3,
            ).matrixTransform(matrix);
            return [Math.round(aim.x), Math.round(aim.y)];
          });
        },
        name,
        selector,
      ),
    LIMIT,
    `the marks ${selector} of ${name}`,
  );
  const texts = [];
  for (const [x, y] of centres) {
    await withTimeout(
      page.driver.actions().move({ x, y, origin: Origin.VIEWPORT }).perform(),
      LIMIT,
      "moving the pointer",
    );
    let seen;
    await waitFor(
      async () => {
        seen = await page.run(
          (title) =>
            [...document.querySelectorAll('[data-slot="widget-card"]')]
              .find((card) => card.children[1]?.textContent === title)
              ?.querySelector(".recharts-tooltip-wrapper")
              ?.innerText.trim() ?? "",
          name,
        );
        return seen !== "" && !texts.includes(seen);
      },
      LIMIT,
      `a new tooltip over ${name} at ${x}, ${y}`,
    );
    texts.push(seen);
  }
  return texts;
}

/** The widgets stored for the account, by name. */
export function storedWidgets(world, accountId) {
  return stored(
    world,
    `select name, x, y, width, height, config from widgets where account_id = '${accountId}' order by name`,
  ).map((row) => ({ ...row, config: JSON.parse(row.config) }));
}

/**
 * A new account with its categories and a small ledger of three months, one row temporary. The
 * (day, order) index spans all accounts: each account's ledger takes orders from `firstOrder`.
 */
export async function seedDashboardAccount(page, accountId, name = "Wallet", firstOrder = 0) {
  await insertAccount(page, accountId, name, "USD");
  const food = `${accountId}-food`;
  const rent = `${accountId}-rent`;
  await sql(page, "insert into categories values (?, ?, null, ?)", [food, "Food", accountId]);
  await sql(page, "insert into categories values (?, ?, null, ?)", [rent, "Rent", accountId]);
  const rows = [
    ["Salary", 2024, 1, 5, 3000, null, "Acme"],
    ["Groceries", 2024, 1, 9, -120.5, food, "Market"],
    ["Rent", 2024, 1, 10, -900, rent, "Landlord"],
    ["Groceries", 2024, 2, 8, -80.25, food, "Market"],
    ["Rent", 2024, 2, 10, -950, rent, "Landlord"],
    ["Cinema", 2024, 2, 14, -24, null, null],
    ["Groceries", 2024, 3, 3, -99.75, food, "Market"],
    ["Salary", 2024, 3, 5, 3000, null, "Acme"],
  ];
  let order = firstOrder;
  for (const [title, year, month, day, amount, category, payee] of rows) {
    await insertTransaction(page, {
      id: `${accountId}-${order}`,
      title,
      date: await localDay(page, year, month, day),
      amount,
      category_id: category,
      payee,
      order: order++,
      account_id: accountId,
    });
  }
  // Temporary transactions never count in a widget.
  await insertTransaction(page, {
    id: `${accountId}-temporary`,
    title: "Maybe",
    date: await localDay(page, 2024, 2, 20),
    amount: -5000,
    is_temporary: 1,
    category_id: food,
    order: order++,
    account_id: accountId,
  });
}

/** Goes from the account labelled `from` to the dashboard of the one labelled `to` through the sidebar's switcher. */
export async function switchAccount(page, from, to, accountId) {
  await press(page, xpath.button(from));
  await press(page, xpath.menuItem(to));
  await waitForPath(page, `/${accountId}`);
  await find(page, '//h1[normalize-space()="Dashboard"]');
}

/** Opens the account's dashboard afresh. */
export async function openDashboard(page, accountId) {
  await page.open(`/${accountId}`);
  await find(page, '//h1[normalize-space()="Dashboard"]');
}

/** Stores a card widget of the account at the grid position (x, y), `width` by `height`. */
export function insertCardWidget(page, { id, accountId, name, x, y, width, height }) {
  const config = { type: "Card", name, displayValue: "Sum", sortByColumns: [], filters: [], convertToAbsolute: false };
  return sql(page, "insert into widgets (id, name, x, y, width, height, config, account_id) values (?, ?, ?, ?, ?, ?, ?, ?)", [
    id,
    name,
    x,
    y,
    width,
    height,
    JSON.stringify(config),
    accountId,
  ]);
}

/**
 * Where the grid draws each widget, by name, as [x, y, width, height] in grid cells. With 8 px
 * margins and padding, a column step is (W - 8) / 12 of the grid's width W, a row step 108 px.
 */
export function gridPlaces(page) {
  return page.run(() => {
    const grid = document.querySelector('[data-slot="dashboard-grid"]').getBoundingClientRect();
    const column = (grid.width - 8) / 12;
    const row = 108;
    return Object.fromEntries(
      [...document.querySelectorAll('[data-slot="widget-card"]')].map((card) => {
        const box = card.parentElement.getBoundingClientRect();
        return [
          card.children[1].textContent,
          [
            Math.round((box.left - grid.left - 8) / column),
            Math.round((box.top - grid.top - 8) / row),
            Math.round((box.width + 8) / column),
            Math.round((box.height + 8) / row),
          ],
        ];
      }),
    );
  });
}

const byName = (places) => JSON.stringify(Object.entries(places).sort(([a], [b]) => a.localeCompare(b)));

/**
 * Waits until the grid draws the widgets where `wanted` says (by name), and no others, with no
 * drag or resize still going on: a widget follows the pointer before it is put down.
 */
export async function waitForPlaces(page, wanted) {
  let seen;
  const settled = () =>
    document.querySelector(".react-draggable-dragging, .react-grid-item.resizing, .react-grid-placeholder") === null;
  await waitFor(
    async () => {
      seen = await gridPlaces(page);
      return byName(seen) === byName(wanted) && (await page.run(settled));
    },
    LIMIT,
    `the widgets at ${JSON.stringify(wanted)}`,
  ).catch((error) => {
    throw new Error(`${error.message}; last seen ${JSON.stringify(seen)}`);
  });
}

/** The grid's column and row steps in pixels. */
export const gridSteps = (page) =>
  page.run(() => [(document.querySelector('[data-slot="dashboard-grid"]').getBoundingClientRect().width - 8) / 12, 108]);

/**
 * Drags with the mouse from the centre of the element at `path` by (dx, dy) pixels, in small
 * moves as a hand makes them: the grid starts a drag only once the pointer has gone a few pixels
 * and follows it move by move.
 */
export async function dragBy(page, path, dx, dy) {
  // Looked up in the page: a resize handle is drawn only by its corner mark, which WebDriver
  // does not count as shown.
  const centre = (at) => {
    const element = document.evaluate(at, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
    const box = element?.getBoundingClientRect();
    return box ? [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)] : null;
  };
  const [x, y] = await waitFor(() => page.run(centre, path), LIMIT, `an element at ${path}`);
  const steps = 16;
  const actions = page.driver.actions().move({ x, y, origin: Origin.VIEWPORT }).press();
  for (let step = 1; step <= steps; step++) {
    actions
      .move({ x: Math.round(x + (dx * step) / steps), y: Math.round(y + (dy * step) / steps), origin: Origin.VIEWPORT, duration: 20 })
      .pause(30);
  }
  await withTimeout(actions.release().perform(), LIMIT, `dragging ${path}`);
}

export { press, waitForText };
