// Names that users give (accounts, categories, sub-categories) shown where the width is fixed, in
// the smallest window: they stay inside their box and the window, in one line cut with an
// ellipsis and whole in a title, or (in a table cell or a dialog's text) in the lines they need.
import { test, waitFor } from "../support/harness.mjs";
import { openImport, selectLabelled } from "../support/import-ui.mjs";
import { insertAccount, insertTransaction, localDay, sql } from "../support/records.mjs";
import { press as pressInView } from "../support/transactions-ui.mjs";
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

// Categories with blanks and without: one that holds two sub-categories, one that holds none.
const CATEGORY = "Household groceries and everyday supplies for the whole family";
const WORD_CATEGORY = "Haushaltslebensmittelundalltagsbedarffuerdieganzefamilieunddiegaesteamwochenendeundanfeiertagen";
const SUB_CATEGORY = "Fresh organic vegetables from the farmers market on Saturdays";
const WORD_SUB_CATEGORY = "Frischesbiogemuesevomwochenmarktamsamstagvormittagundfrischesobstvomhofladenamfreitagnachmittag";
const ACCOUNT = "longcategoriesaccount001";

/** An account whose categories have long names, with a transaction in each choice. */
async function seedLongCategories(page) {
  await insertAccount(page, ACCOUNT, "Wallet", "USD");
  await sql(page, "insert into categories values (?, ?, null, ?)", ["household", CATEGORY, ACCOUNT]);
  await sql(page, "insert into categories values (?, ?, null, ?)", ["word", WORD_CATEGORY, ACCOUNT]);
  await sql(page, "insert into sub_categories values (?, ?, null, ?, ?)", ["fresh", SUB_CATEGORY, "household", ACCOUNT]);
  await sql(page, "insert into sub_categories values (?, ?, null, ?, ?)", ["market", WORD_SUB_CATEGORY, "household", ACCOUNT]);
  const choices = [
    ["household", "fresh"],
    ["word", null],
    ["household", "market"],
  ];
  for (const [day, [category, subCategory]] of choices.entries()) {
    await insertTransaction(page, {
      id: `long-${day}`,
      title: `Shopping ${day}`,
      date: await localDay(page, 2024, 3, day + 1),
      amount: -1,
      balance: -(day + 1),
      category_id: category,
      sub_category_id: subCategory,
      account_id: ACCOUNT,
    });
  }
}

const menuContent = '//*[@data-slot="dropdown-menu-content"]';
const subMenuContent = '//*[@data-slot="dropdown-menu-sub-content"]';
const inMenu = (name) => `${menuContent}//*[starts-with(@role, "menuitem")][contains(., "${name}")]`;
const inSubMenu = (name) => `${subMenuContent}//*[starts-with(@role, "menuitem")][contains(., "${name}")]`;

/** The open category list, its sub-list opened too: each name keeps to its item and its list. */
async function assertCategoryLists(page) {
  await find(page, menuContent);
  await settled(page);
  for (const name of [CATEGORY, WORD_CATEGORY]) await assertFits(page, inMenu(name), name, { outer: menuContent });
  await press(page, inMenu(CATEGORY));
  await find(page, subMenuContent);
  await settled(page);
  for (const name of [SUB_CATEGORY, WORD_SUB_CATEGORY]) {
    await assertFits(page, inSubMenu(name), name, { outer: subMenuContent });
  }
}

test("long category names keep to their rows and to the main-category select of the category dialog", async (t) => {
  const { page } = await startSmall(t);
  await seedLongCategories(page);
  await page.open(`/${ACCOUNT}/categories`);
  await waitForText(page, SUB_CATEGORY);
  for (const name of [CATEGORY, WORD_CATEGORY, SUB_CATEGORY, WORD_SUB_CATEGORY]) {
    await assertFits(page, `(//*[@data-category-row][contains(., "${name}")])[last()]`, name, { outer: "//main" });
  }

  await press(page, xpath.button("Add New"));
  await press(page, `${xpath.dialog}//button[@role="switch"]`);
  const mainCategory = `${xpath.dialog}//button[@aria-label="Main category"]`;
  await press(page, mainCategory);
  await find(page, '//*[@role="listbox"]');
  await settled(page);
  for (const name of [CATEGORY, WORD_CATEGORY]) {
    await assertFits(page, `//*[@role="option"][contains(., "${name}")]`, name, { outer: '//*[@role="listbox"]' });
  }
  await pickOption(page, WORD_CATEGORY);
  await assertFits(page, mainCategory, WORD_CATEGORY, { outer: xpath.dialog });
});

test("long category names keep to the transactions table, the transaction dialog's category picker and the filter's lists", async (t) => {
  const { page } = await startSmall(t);
  await seedLongCategories(page);
  await page.open(`/${ACCOUNT}/transactions`);
  await waitForText(page, "Shopping 2");
  // The table is wider than the window and scrolls sideways; each cell is looked at in view.
  for (const name of [SUB_CATEGORY, WORD_CATEGORY, WORD_SUB_CATEGORY]) {
    const cell = `//*[@data-slot="table-cell"][contains(., "${name}")]`;
    await page.run(
      (path) =>
        document
          .evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)
          .singleNodeValue.scrollIntoView({ block: "center", inline: "center" }),
      cell,
    );
    await assertFits(page, cell, name, { wraps: true });
  }

  // "Shopping 2" is the newest, first row: in the sub-category without blanks.
  await pressInView(page, '(//button[@aria-label="Edit"])[1]');
  const picker = `${xpath.dialog}//label[normalize-space()="Category"]/following::button[1]`;
  await assertFits(page, picker, WORD_SUB_CATEGORY, { outer: xpath.dialog });
  await press(page, picker);
  await assertCategoryLists(page);
  // Escape closes the list and its sub-list at once; then the dialog.
  await type(page, subMenuContent, "\uE00C");
  await waitFor(() => page.run(() => document.querySelector('[role="menu"]') === null), LIMIT, "the lists to close");
  await type(page, xpath.dialog, "\uE00C");
  await dialogGone(page);

  await press(page, '//button[starts-with(normalize-space(), "Filter")]');
  await pressInView(page, `${xpath.dialog}//button[normalize-space()="Select a category"]`);
  await assertCategoryLists(page);
});

const alertDialog = '//*[@role="alertdialog"]';

/** The open dialog at `panel` shows `text` in the lines it needs, and keeps its buttons, inside it. */
async function assertWrapsInside(page, panel, textPath, text, button) {
  await find(page, panel);
  await settled(page);
  await assertFits(page, `${panel}${textPath}`, text, { wraps: true, outer: panel });
  await assertFits(page, `${panel}${xpath.button(button)}`, button, { outer: panel });
}

test("long names wrap inside the dialogs and confirmations that name them", async (t) => {
  const { page } = await startSmall(t);
  await seedLongCategories(page);
  const [name, , code] = LONG_NAMES[1];
  await insertAccount(page, "longwordaccount000000001", name, code);
  await page.open("/settings");
  await waitForText(page, "Add New");
  const row = `//*[@data-slot="item"][contains(., "${name}")]`;

  await press(page, `${row}//button[@aria-label="Edit"]`);
  await assertWrapsInside(page, xpath.dialog, '//*[@data-slot="dialog-description"]', `Edit ${name}`, "Save");
  await type(page, xpath.dialog, "\uE00C");
  await dialogGone(page);

  await press(page, `${row}//button[@aria-label="Delete"]`);
  await assertWrapsInside(page, alertDialog, `//p[contains(., "${name}")]`, name, "Confirm");
  await press(page, `${alertDialog}${xpath.button("Cancel")}`);
  await waitFor(() => page.run(() => document.querySelector('[role="alertdialog"]') === null), LIMIT, "the confirmation to close");

  await page.open(`/${ACCOUNT}/categories`);
  await press(page, `//button[@aria-label="Delete ${WORD_CATEGORY}"]`);
  await assertWrapsInside(page, alertDialog, `//p[contains(., "${WORD_CATEGORY}")]`, WORD_CATEGORY, "Confirm");
});

test("long category names keep to one line of a pie chart's legend inside the widget", async (t) => {
  const { page } = await startSmall(t);
  await seedLongCategories(page);
  const pie = {
    type: "Pie Chart",
    name: "By category",
    aggregationOption: "Count",
    groupByField: "Category",
    sortBy: "Descending",
    limit: 0,
    filters: [],
    convertToAbsolute: false,
  };
  await sql(page, "insert into widgets values (?, ?, 0, 0, 12, 4, ?, ?)", ["pie", pie.name, JSON.stringify(pie), ACCOUNT]);
  await page.open(`/${ACCOUNT}`);
  const card = '//*[@data-slot="widget-card"]';
  const legendItem = (name) => `${card}//*[contains(@class, "recharts-legend-wrapper")]/div/div[contains(., "${name}")]`;
  await find(page, legendItem(WORD_CATEGORY));
  for (const name of [CATEGORY, WORD_CATEGORY]) await assertFits(page, legendItem(name), name, { outer: card });
});
