import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { test, waitFor } from "../support/harness.mjs";
import { choose, find, press, startAtStartPage, type, waitForText, xpath } from "../support/window-ui.mjs";

const LIMIT = 15_000;
// A one-pixel PNG image.
const png = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);


/** Runs one statement through the program's own SQL service, from the page. */
function sql(page, command, query, values = []) {
  return page.run(
    (command, query, values) =>
      window.__PIRM_INTERNALS__.invoke(`plugin:sql|${command}`, { db: "sqlite:app.db", query, values }),
    command,
    query,
    values,
  );
}
const select = (page, query, values) => sql(page, "select", query, values);
const execute = (page, query, values) => sql(page, "execute", query, values);

let nextId = 0;
/** A record identifier of the program's form: a letter, then 23 letters and digits. */
const newId = () => `e2e${String(nextId++).padStart(21, "0")}`;

async function addAccount(page, name) {
  const id = newId();
  await execute(page, 'insert into "accounts" ("id", "name", "currency") values (?, ?, ?)', [id, name, "EUR"]);
  return id;
}

async function addCategory(page, accountId, name, parentId) {
  const id = newId();
  if (parentId) {
    await execute(
      page,
      'insert into "sub_categories" ("id", "name", "icon", "category_id", "account_id") values (?, ?, null, ?, ?)',
      [id, name, parentId, accountId],
    );
  } else {
    await execute(page, 'insert into "categories" ("id", "name", "icon", "account_id") values (?, ?, null, ?)', [
      id,
      name,
      accountId,
    ]);
  }
  return id;
}

let nextOrder = 0;
async function addTransaction(page, accountId, categoryId, subCategoryId = null) {
  const id = newId();
  await execute(
    page,
    'insert into "transactions" ("id", "title", "description", "date", "payee", "is_temporary", "amount", "balance", "order", "category_id", "sub_category_id", "account_id") ' +
      "values (?, ?, null, ?, null, 0, ?, ?, ?, ?, ?, ?)",
    [id, "Groceries", 1_705_276_800, -10, -10, nextOrder++, categoryId, subCategoryId, accountId],
  );
  return id;
}

/** Opens the account's categories page (a fresh load, so every list is read again). */
async function openCategories(page, accountId) {
  await page.open(`/${accountId}/categories`);
  await waitFor(
    () => page.run(() => document.querySelector("main h1")?.textContent === "Categories"),
    LIMIT,
    "the categories page",
  );
}

/** The tree as shown: [name, level] per row; a block's first row is its category (0), the rest sub-categories (1). */
function tree(page) {
  return page.run(() =>
    [...document.querySelectorAll('[data-slot="item"][data-category-row]')].map((row) => [
      row.querySelector('[data-slot="item-title"]').textContent,
      row.closest('[data-slot="category-block"]').querySelector('[data-slot="item"][data-category-row]') === row ? 0 : 1,
    ]),
  );
}

function waitForTree(page, expected) {
  return waitFor(
    async () => JSON.stringify(await tree(page)) === JSON.stringify(expected),
    LIMIT,
    `the tree ${JSON.stringify(expected)}`,
  );
}

/** The element at an XPath, read in the page: its `src` and its text. */
function readAt(page, path) {
  return page.run((path) => {
    const node = document.evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
    return node && { src: node.getAttribute("src"), text: node.textContent };
  }, path);
}

// A press that lands while a dialog plays its closing animation can close the dialog it opens:
// as a user does, wait until the dialog has gone before the next press.
const dialogGone = (page) =>
  waitFor(() => page.run(() => document.querySelector('[role="dialog"]') === null), LIMIT, "the dialog to close");

const switchPath = '//*[@id="enable-subcategory"]';
const rowPath = (name) => `//*[@data-slot="item"][@data-category-row][.//*[@data-slot="item-title"][normalize-space()="${name}"]]`;
const draggablePath = (name) => `${rowPath(name)}/ancestor::*[@aria-roledescription="draggable"][1]`;
const blockPath = (name) => `${rowPath(name)}/ancestor::*[@data-slot="category-block"][1]`;

test("adding with an icon and a sub-category, renaming, and removing an icon", async (t) => {
  const { world, page } = await startAtStartPage(t);
  const accountId = await addAccount(page, "Cash");
  await openCategories(page, accountId);
  await waitForTree(page, []);

  await press(page, xpath.button("Add New"));
  await waitForText(page, "Create a new category");
  await type(page, xpath.input("Category Name"), "Food");
  const icon = join(world.root, "food.png");
  writeFileSync(icon, png);
  await (await find(page, '//*[@role="dialog"]//input[@type="file"]')).sendKeys(icon);
  const preview = await find(page, '//img[@alt="Image Preview"]');
  const iconUrl = `data:image/png;base64,${png.toString("base64")}`;
  assert.equal(await preview.getAttribute("src"), iconUrl);
  await press(page, xpath.button("Save"));
  await waitForText(page, "Food has been added successfully");
  await dialogGone(page);
  await waitForTree(page, [["Food", 0]]);
  const [food] = await select(page, 'select "id", "icon" from "categories" where "account_id" = ?', [accountId]);
  assert.equal(food.icon, iconUrl);
  assert.equal((await readAt(page, `${rowPath("Food")}//img`)).src, iconUrl);

  await press(page, xpath.button("Add New"));
  await waitForText(page, "Create a new category");
  await press(page, switchPath);
  await choose(page, xpath.combobox, "Food");
  await type(page, xpath.input("Category Name"), "Fruit");
  await press(page, xpath.button("Save"));
  await waitForText(page, "Fruit has been added successfully");
  await dialogGone(page);
  await waitForTree(page, [
    ["Food", 0],
    ["Fruit", 1],
  ]);
  const [fruit] = await select(
    page,
    'select "id", "category_id", "icon" from "sub_categories" where "account_id" = ?',
    [accountId],
  );
  assert.equal(fruit.category_id, food.id);
  assert.equal(fruit.icon, null);

  await press(page, `${rowPath("Fruit")}//button[@aria-label="Edit Fruit"]`);
  await waitForText(page, "Update an existing category");
  const name = await find(page, xpath.input("Category Name"));
  // One key sequence per call: WebKit's driver drops text sent in the same call after a chord.
  await name.sendKeys(Key.chord(Key.CONTROL, "a"));
  await name.sendKeys(Key.BACK_SPACE);
  await name.sendKeys("Berries");
  await press(page, xpath.button("Save"));
  await waitForText(page, "Berries has been updated.");
  await dialogGone(page);
  await waitForTree(page, [
    ["Food", 0],
    ["Berries", 1],
  ]);
  assert.deepEqual(
    await select(page, 'select "id", "name" from "sub_categories" where "account_id" = ?', [accountId]),
    [{ id: fruit.id, name: "Berries" }],
  );

  await press(page, `${rowPath("Food")}//button[@aria-label="Edit Food"]`);
  await find(page, '//img[@alt="Image Preview"]');
  await press(page, '//button[@aria-label="Clear icon"]');
  await press(page, xpath.button("Save"));
  await waitForText(page, "Food has been updated.");
  assert.deepEqual(await select(page, 'select "icon" from "categories" where "id" = ?', [food.id]), [{ icon: null }]);
  await waitFor(
    async () => (await readAt(page, `${rowPath("Food")}//*[@data-slot="category-icon"]`))?.text === "F",
    LIMIT,
    "the letter in place of the icon",
  );
});

test("the sub-category switch is disabled while the account has no category", async (t) => {
  const { page } = await startAtStartPage(t);
  const other = await addAccount(page, "Other");
  await addCategory(page, other, "Elsewhere");
  const accountId = await addAccount(page, "Cash");
  await openCategories(page, accountId);

  await press(page, xpath.button("Add New"));
  const toggle = await find(page, switchPath);
  assert.equal(await toggle.getAttribute("disabled"), "true");
  await type(page, xpath.input("Category Name"), "Home");
  await press(page, xpath.button("Save"));
  await waitForText(page, "Home has been added successfully");
  await dialogGone(page);

  await press(page, xpath.button("Add New"));
  await waitFor(
    async () => (await (await find(page, switchPath)).getAttribute("disabled")) === null,
    LIMIT,
    "the switch to be enabled",
  );
});

/** Drags a row by pointer onto the row of another block, moving in small steps as a hand does. */
async function dragOnto(page, source, target) {
  const from = await find(page, source);
  const to = await find(page, target);
  await page.driver
    .actions({ async: true })
    .move({ origin: from })
    .press()
    .move({ origin: from, x: 0, y: 8, duration: 100 })
    .move({ origin: to, duration: 400 })
    .pause(200)
    .release()
    .perform();
}

test("dragging re-parents a sub-category and a category, carrying their transactions", async (t) => {
  const { page } = await startAtStartPage(t);
  const accountId = await addAccount(page, "Cash");
  const food = await addCategory(page, accountId, "Food");
  const leisure = await addCategory(page, accountId, "Leisure");
  const travel = await addCategory(page, accountId, "Travel");
  const snacks = await addCategory(page, accountId, "Snacks", food);
  await addCategory(page, accountId, "Bread", food);
  const snack = await addTransaction(page, accountId, food, snacks);
  const trip = await addTransaction(page, accountId, travel);
  await openCategories(page, accountId);
  await waitForTree(page, [
    ["Food", 0],
    ["Bread", 1],
    ["Snacks", 1],
    ["Leisure", 0],
    ["Travel", 0],
  ]);
  const references = (id) =>
    select(page, 'select "category_id", "sub_category_id" from "transactions" where "id" = ?', [id]);

  // A sub-category dragged by pointer onto another category's block.
  await dragOnto(page, draggablePath("Snacks"), rowPath("Leisure"));
  await waitForTree(page, [
    ["Food", 0],
    ["Bread", 1],
    ["Leisure", 0],
    ["Snacks", 1],
    ["Travel", 0],
  ]);
  assert.deepEqual(await references(snack), [{ category_id: leisure, sub_category_id: snacks }]);

  // A category without sub-categories dragged by pointer under another category.
  await dragOnto(page, draggablePath("Travel"), rowPath("Food"));
  await waitForTree(page, [
    ["Food", 0],
    ["Bread", 1],
    ["Travel", 1],
    ["Leisure", 0],
    ["Snacks", 1],
  ]);
  assert.deepEqual(await references(trip), [{ category_id: food, sub_category_id: travel }]);
  assert.deepEqual(await select(page, 'select "id" from "categories" where "id" = ?', [travel]), []);

  // The keyboard: the focused row picked up with Space, moved with the arrows, dropped with Space.
  const row = await find(page, draggablePath("Snacks"));
  await page.run((element) => element.focus(), row);
  const rowTop = await page.run((element) => element.getBoundingClientRect().top, row);
  const foodTop = await page.run((element) => element.getBoundingClientRect().top, await find(page, blockPath("Food")));
  const steps = Math.round((rowTop - foodTop) / 25);
  await page.driver.actions({ async: true }).keyDown(Key.SPACE).keyUp(Key.SPACE).pause(200).perform();
  for (let i = 0; i < steps; i++) {
    await page.driver.actions({ async: true }).keyDown(Key.ARROW_UP).keyUp(Key.ARROW_UP).pause(60).perform();
  }
  await page.driver.actions({ async: true }).pause(200).keyDown(Key.SPACE).keyUp(Key.SPACE).perform();
  await waitForTree(page, [
    ["Food", 0],
    ["Bread", 1],
    ["Snacks", 1],
    ["Travel", 1],
    ["Leisure", 0],
  ]);
  assert.deepEqual(await references(snack), [{ category_id: food, sub_category_id: snacks }]);
});

test("deleting a category removes its sub-categories and clears its transactions' references", async (t) => {
  const { page } = await startAtStartPage(t);
  const accountId = await addAccount(page, "Cash");
  const food = await addCategory(page, accountId, "Food");
  const fruit = await addCategory(page, accountId, "Fruit", food);
  await addCategory(page, accountId, "Rent");
  const apples = await addTransaction(page, accountId, food, fruit);
  const bread = await addTransaction(page, accountId, food);
  await openCategories(page, accountId);
  await waitForTree(page, [
    ["Food", 0],
    ["Fruit", 1],
    ["Rent", 0],
  ]);

  await press(page, `${rowPath("Food")}//button[@aria-label="Delete Food"]`);
  await waitForText(page, "Are you sure you want to delete Food?");
  await press(page, xpath.button("Confirm"));
  await waitForText(page, "Category has been deleted");
  await waitForTree(page, [["Rent", 0]]);

  assert.deepEqual(await select(page, 'select "id" from "sub_categories" where "account_id" = ?', [accountId]), []);
  assert.deepEqual(
    await select(page, 'select "id", "category_id", "sub_category_id" from "transactions" order by "order"', []),
    [
      { id: apples, category_id: null, sub_category_id: null },
      { id: bread, category_id: null, sub_category_id: null },
    ],
  );
});
