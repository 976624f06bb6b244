import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { createWorld, test, waitFor, withTimeout } from "../support/harness.mjs";
import { insertAccount, insertTransaction } from "../support/records.mjs";
import {
  ACCOUNT,
  daySeconds,
  fieldPath,
  openTransactions,
  press as pressScrolled,
  startAtTransactions,
} from "../support/transactions-ui.mjs";
import { find, openCreation, press, type, waitForPath, waitForText, xpath } from "../support/window-ui.mjs";

const LIMIT = 15_000;
const searchPath = xpath.input("Type a command or search");
const paletteButton = '//button[@aria-label="Command Palette"]';
const itemPath = (text) => `//*[@data-slot="command-item"][normalize-space()="${text}"]`;
const titledDialog = (title) => `//*[@role="dialog"][.//h2[normalize-space()="${title}"]]`;

/** Presses P with the modifiers held, as a user does a chord. */
async function chord(page, ...modifiers) {
  let actions = page.driver.actions();
  for (const modifier of modifiers) actions = actions.keyDown(modifier);
  actions = actions.keyDown("p").keyUp("p");
  for (const modifier of modifiers.reverse()) actions = actions.keyUp(modifier);
  await withTimeout(actions.perform(), LIMIT, "pressing a chord");
}

const paletteShown = (page) => page.run(() => document.querySelector('[cmdk-input]') !== null);

function waitForPalette(page, shown) {
  return waitFor(async () => (await paletteShown(page)) === shown, LIMIT, `the palette ${shown ? "open" : "closed"}`);
}

const dialogCount = (page) => page.run(() => document.querySelectorAll('[role="dialog"]').length);

/** The theme item's text, read in an opened palette that is closed again with Escape. */
async function themeItemText(page) {
  await press(page, paletteButton);
  const item = await find(page, '//*[@data-slot="command-item"][starts-with(normalize-space(), "Switch Theme")]');
  const text = await item.getText();
  await withTimeout(page.driver.actions().sendKeys(Key.ESCAPE).perform(), LIMIT, "pressing Escape");
  await waitForPalette(page, false);
  return text;
}

test("the chord opens and closes the palette from anywhere, an input in a dialog too; Ctrl+P does nothing", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");

  await chord(page, Key.CONTROL, Key.SHIFT);
  await find(page, searchPath);
  assert.equal(
    await page.run(() => document.activeElement.getAttribute("placeholder")),
    "Type a command or search",
  );
  await chord(page, Key.CONTROL, Key.SHIFT);
  await waitForPalette(page, false);

  // Had Ctrl+P toggled the palette, the chord after it would close it again.
  await chord(page, Key.CONTROL);
  await chord(page, Key.CONTROL, Key.SHIFT);
  await waitForPalette(page, true);
  await chord(page, Key.CONTROL, Key.SHIFT);
  await waitForPalette(page, false);

  // From the name field of the open account dialog: the palette opens above it and closes again,
  // and the dialog keeps what was typed.
  await openCreation(page);
  await type(page, xpath.input("Account Name"), "Cash");
  assert.equal(await page.run(() => document.activeElement.getAttribute("placeholder")), "Account Name");
  await chord(page, Key.CONTROL, Key.SHIFT);
  await waitForPalette(page, true);
  assert.equal(await dialogCount(page), 2);
  await chord(page, Key.CONTROL, Key.SHIFT);
  await waitForPalette(page, false);
  await waitFor(async () => (await dialogCount(page)) === 1, LIMIT, "the account dialog alone");
  assert.equal(await page.run(() => document.querySelector('input[placeholder="Account Name"]').value), "Cash");
});

test("the theme item cycles the theme, names the current one, and the choice survives a restart", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  let page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  const systemDark = await page.run(() => matchMedia("(prefers-color-scheme: dark)").matches);

  assert.equal(await themeItemText(page), "Switch Theme (Current Theme: System)");
  for (const [named, next] of [
    ["System", "dark"],
    ["Dark", "light"],
  ]) {
    await press(page, paletteButton);
    await press(page, itemPath(`Switch Theme (Current Theme: ${named})`));
    await waitForPalette(page, false);
    assert.equal(await page.run(() => document.documentElement.className), next);
  }
  assert.equal(await themeItemText(page), "Switch Theme (Current Theme: Light)");

  await world.endSession();
  await waitFor(() => world.drivenStatus() !== undefined, LIMIT, "the first run to end");
  page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  assert.equal(await page.run(() => document.documentElement.className), "light");
  assert.equal(await themeItemText(page), "Switch Theme (Current Theme: Light)");

  // Light goes to System, resolved from the system's preference at that moment.
  await press(page, paletteButton);
  await press(page, itemPath("Switch Theme (Current Theme: Light)"));
  await waitForPalette(page, false);
  assert.equal(await page.run(() => document.documentElement.className), systemDark ? "dark" : "light");
  assert.equal(await themeItemText(page), "Switch Theme (Current Theme: System)");
});

test("on an account page the Add items open their dialogs empty, after an edit too", async (t) => {
  const { page } = await startAtTransactions(t);
  await insertTransaction(page, {
    id: "rentpaid0000000000000001",
    title: "Rent",
    date: await daySeconds(page, 1),
    amount: -500,
    balance: -500,
    account_id: ACCOUNT,
  });
  await openTransactions(page);
  await pressScrolled(page, '//tr[td[2][normalize-space()="Rent"]]//button[@aria-label="Edit"]');
  await find(page, titledDialog("Edit Transaction"));
  await pressScrolled(page, '//*[@role="dialog"]//button[normalize-space()="Cancel"]');
  await waitFor(async () => (await dialogCount(page)) === 0, LIMIT, "the dialog to close");

  await chord(page, Key.CONTROL, Key.SHIFT);
  await press(page, itemPath("Add Transaction"));
  await find(page, titledDialog("Add Transaction"));
  await waitForPalette(page, false);
  assert.equal(await dialogCount(page), 1);
  assert.equal(await (await find(page, fieldPath("Title"))).getAttribute("value"), "");
  assert.equal(await (await find(page, fieldPath("Amount"))).getAttribute("value"), "");
  await pressScrolled(page, '//*[@role="dialog"]//button[normalize-space()="Cancel"]');
  await waitFor(async () => (await dialogCount(page)) === 0, LIMIT, "the dialog to close");

  await press(page, paletteButton);
  await type(page, searchPath, "cat");
  await press(page, itemPath("Add Category"));
  await find(page, titledDialog("Add Category"));
  await waitForPalette(page, false);
  assert.equal(await dialogCount(page), 1);
});

test("at the settings page the request waits in its store until an account page shows", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  await insertAccount(page, ACCOUNT, "Wallet", "USD");
  // A fresh start, so that the switcher lists the account; from here on only the page navigates.
  await page.open("/");
  await find(page, xpath.button("Select Account"));
  await press(page, xpath.link("Settings"));
  await waitForPath(page, "/settings");

  await press(page, paletteButton);
  await press(page, itemPath("Add Transaction"));
  await waitForPalette(page, false);
  assert.equal(await dialogCount(page), 0);

  await press(page, xpath.button("Select Account"));
  await press(page, xpath.menuItem("Wallet (USD)"));
  await waitForPath(page, `/${ACCOUNT}`);
  await find(page, titledDialog("Add Transaction"));
  assert.equal(await (await find(page, fieldPath("Title"))).getAttribute("value"), "");
});
