import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { test, waitFor } from "../support/harness.mjs";
import {
  chooseCurrency,
  fieldMessages,
  find,
  openCreation,
  press,
  sidebarLinkLayout,
  sidebarLinks,
  startAtStartPage,
  storedAccounts,
  type,
  waitForPath,
  waitForText,
  xpath,
} from "../support/window-ui.mjs";


/** Each link is a row: the icon, a space's width, then the text on the icon's line. */
function assertRows(layout) {
  for (const [text, sameRow, gap] of layout) {
    assert.ok(sameRow, `the icon of "${text}" stands on the text's line`);
    assert.ok(gap >= 2 && gap <= 12, `a space between the icon and "${text}" (${gap} px)`);
  }
}

const dialogGone = (page) =>
  waitFor(
    () => page.run(() => document.querySelector('[role="dialog"]') === null),
    15_000,
    "the dialog to close",
  );

test("the first start shows the home page with only the Settings link", async (t) => {
  const { page } = await startAtStartPage(t);
  assert.equal(await page.run(() => location.pathname), "/");
  assert.deepEqual(await sidebarLinks(page), [["Settings", "/settings", false]]);
  assertRows(await sidebarLinkLayout(page));

  await press(page, xpath.button("Select Account"));
  await find(page, xpath.menuItem("Create New"));
  assert.deepEqual(
    await page.run(() =>
      [...document.querySelectorAll('[role="menuitem"]')].map((item) => item.textContent),
    ),
    ["Create New"],
  );
});

test("an account created through the switcher is stored and its dashboard shown", async (t) => {
  const { world, page } = await startAtStartPage(t);
  await openCreation(page);
  await waitForText(page, "Create a new account");

  // An empty form is refused with a message under each field, and nothing is stored.
  await press(page, xpath.button("Save"));
  await waitFor(async () => (await fieldMessages(page)).length === 2, 15_000, "two messages");
  assert.deepEqual(await fieldMessages(page), [
    "Account name is required",
    "Invalid currency code",
  ]);
  assert.deepEqual(storedAccounts(world), []);

  await type(page, xpath.input("Account Name"), "Cash");
  await chooseCurrency(page, "eur", "EUR");
  await press(page, xpath.button("Save"));
  await waitForText(page, "Account has been created");

  const [account] = storedAccounts(world);
  assert.equal(account.name, "Cash");
  assert.equal(account.currency, "EUR");
  assert.match(account.id, /^[a-z][a-z0-9]{23}$/);
  await waitForPath(page, `/${account.id}`);
  await dialogGone(page);
  await find(page, xpath.button("Cash (EUR)"));

  const base = `/${account.id}`;
  assert.deepEqual(await sidebarLinks(page), [
    ["Dashboard", base, true],
    ["Transactions", `${base}/transactions`, false],
    ["Categories", `${base}/categories`, false],
    ["Settings", `${base}/settings`, false],
  ]);

  assertRows(await sidebarLinkLayout(page));

  await press(page, xpath.link("Categories"));
  await waitForPath(page, `${base}/categories`);
  assert.deepEqual(
    (await sidebarLinks(page)).filter(([, , highlighted]) => highlighted).map(([text]) => text),
    ["Categories"],
  );
});

test("typing abandoned in the account dialog is there when it opens again", async (t) => {
  const { world, page } = await startAtStartPage(t);
  await openCreation(page);
  await type(page, xpath.input("Account Name"), "Sav");
  await chooseCurrency(page, "chf", "CHF");
  await press(page, xpath.button("Cancel"));
  await dialogGone(page);

  await openCreation(page);
  const name = await find(page, xpath.input("Account Name"));
  assert.equal(await name.getAttribute("value"), "Sav");
  assert.equal((await (await find(page, xpath.combobox)).getText()).trim(), "CHF");

  await name.sendKeys(Key.ESCAPE);
  await dialogGone(page);
  assert.deepEqual(storedAccounts(world), []);
});

test("an unknown address shows Not Found beside the sidebar", async (t) => {
  const { page } = await startAtStartPage(t);
  await page.open("/nowhere/to/be/found");
  await waitForText(page, "Not Found");
  assert.equal(
    await page.run(() => document.querySelector('nav img[alt="logo"]') !== null),
    true,
  );
  await find(page, xpath.button("Select Account"));
});
