// Names that users give (accounts, categories, sub-categories) shown where the width is fixed, in
// the smallest window: one line that stays inside its box and the window, cut with an ellipsis,
// with the whole name in a title.
import { test, waitFor } from "../support/harness.mjs";
import { openImport, selectLabelled } from "../support/import-ui.mjs";
import { insertAccount } from "../support/records.mjs";
import { assertFits } from "../support/text-fit.mjs";
import {
  chooseCurrency,
  find,
  openCreation,
  pickOption,
  press,
  settled,
  startAtStartPage,
  type,
  waitForText,
  xpath,
} from "../support/window-ui.mjs";

const LIMIT = 15_000;
const SMALL = { width: 800, height: 600 };

// A name with blanks to break at, and one word with none, wider than the window.
const LONG_NAMES = [
  ["Long-term savings account for the family holidays 2027", "usd", "USD"],
  [
    "Familienurlaubssparkontofuerdiesommerferienzweitausendsiebenundzwanzigunddiewinterferienzweitausendachtundzwanzig",
    "eur",
    "EUR",
  ],
];

const switcher = '//nav//button[@aria-haspopup="menu"]';
const menu = '//*[@role="menu"]';
const menuItemNamed = (name) => `//*[@role="menuitem"][contains(., "${name}")]`;

async function startSmall(t) {
  const started = await startAtStartPage(t);
  await started.page.driver.manage().window().setRect(SMALL);
  await waitFor(
    () => started.page.run(({ width, height }) => innerWidth === width && innerHeight === height, SMALL),
    LIMIT,
    "the window at 800x600",
  );
  return started;
}

const dialogGone = (page) =>
  waitFor(() => page.run(() => document.querySelector('[role="dialog"]') === null), LIMIT, "the dialog to close");

/** Creates an account through the switcher's "Create New", which then shows its dashboard. */
async function createAccount(page, switcherText, [name, search, code]) {
  await openCreation(page, switcherText);
  await type(page, xpath.input("Account Name"), name);
  await chooseCurrency(page, search, code);
  await press(page, xpath.button("Save"));
  await dialogGone(page);
  await find(page, xpath.button(`${name} (${code})`));
}

async function closeMenu(page) {
  await type(page, menu, "\uE00C");
  await waitFor(() => page.run(() => document.querySelector('[role="menu"]') === null), LIMIT, "the menu to close");
}

test("a long account name stays inside the switcher and its list, cut, with the whole name in a title", async (t) => {
  const { page } = await startSmall(t);
  let shown = "Select Account";
  for (const account of LONG_NAMES) {
    const [name, , code] = account;
    await createAccount(page, shown, account);
    shown = `${name} (${code})`;
    await assertFits(page, switcher, name, { outer: "//nav" });

    await press(page, switcher);
    await find(page, xpath.menuItem("Create New"));
    await settled(page);
    for (const [listed] of LONG_NAMES.slice(0, LONG_NAMES.indexOf(account) + 1)) {
      await assertFits(page, menuItemNamed(listed), listed, { outer: menu });
    }
    await closeMenu(page);
  }
  await waitForText(page, "Dashboard");
});

test("long account names keep to their rows in the accounts tab and to the import tab's account select", async (t) => {
  const { page } = await startSmall(t);
  for (const [index, [name, , code]] of LONG_NAMES.entries()) {
    await insertAccount(page, `longnamedaccount0000000${index}`, name, code);
  }
  await page.open("/settings");
  await waitForText(page, "Add New");
  for (const [name] of LONG_NAMES) {
    await assertFits(page, `//*[@data-slot="item"][contains(., "${name}")]`, name, { outer: "//main" });
  }

  await openImport(page);
  const account = selectLabelled("Account");
  await press(page, account);
  await find(page, '//*[@role="listbox"]');
  await settled(page);
  for (const [name] of LONG_NAMES) {
    await assertFits(page, `//*[@role="option"][contains(., "${name}")]`, name, { outer: '//*[@role="listbox"]' });
  }
  for (const [index, [name, , code]] of LONG_NAMES.entries()) {
    if (index > 0) await press(page, account);
    await pickOption(page, `${name} (${code})`);
    await assertFits(page, account, name, { outer: "//main" });
  }
});
