import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { test, waitFor } from "../support/harness.mjs";
import { insertAccount, insertTransaction, select, sql } from "../support/records.mjs";
import { reach, startOpenServer } from "../support/page-network.mjs";
import { storedItemLabels } from "../support/secret-service.mjs";
import { buildSetting } from "../support/google-standin.mjs";
import {
  openBackupTab,
  signIn,
  startBackupWorld,
  tab,
} from "../support/backup-world.mjs";
import { find, press, startAtStartPage, waitForText, xpath } from "../support/window-ui.mjs";

const tables = ["accounts", "categories", "sub_categories", "transactions", "widgets"];

/** Every row of every table, in a stable order. */
async function everyRow(page) {
  const rows = {};
  for (const table of tables) rows[table] = await select(page, `select * from ${table} order by id`);
  return rows;
}

/** Two accounts with a category, a sub-category, transactions and a widget. */
async function putRecords(page) {
  await insertAccount(page, "acc1", "Main", "EUR");
  await insertAccount(page, "acc2", "Savings", "USD");
  await sql(page, "insert into categories (id, name, icon, account_id) values (?, ?, ?, ?)", [
    "cat1", "Food", "data:image/png;base64,iVBORw0KGgo=", "acc1"]);
  await sql(page, "insert into sub_categories (id, name, icon, category_id, account_id) values (?, ?, ?, ?, ?)", [
    "sub1", "Café", null, "cat1", "acc1"]);
  await insertTransaction(page, { id: "tx1", title: "Bread", date: 1710453600, amount: -2.5, balance: -2.5,
    category_id: "cat1", sub_category_id: "sub1", account_id: "acc1", payee: "Baker", is_temporary: 1 });
  await insertTransaction(page, { id: "tx2", title: "Salary", description: "March", date: 1710540000,
    amount: 1000, balance: 997.5, account_id: "acc1" });
  await insertTransaction(page, { id: "tx3", title: "Interest", date: 1710540000, order: 1, amount: 3,
    balance: 3, account_id: "acc2" });
  // A stored configuration without the members that have defaults, with a name it does not define.
  await sql(page, "insert into widgets (id, name, x, y, width, height, config, account_id) values (?, ?, ?, ?, ?, ?, ?, ?)", [
    "wid1", "Spent", 0, 0, 4, 2, JSON.stringify({ type: "Card", name: "Spent", filters: [], displayValue: "Sum" }), "acc1"]);
}

// The widget's configuration as a backup carries it: in the normal form of a widget configuration.
const normalConfig = { type: "Card", filters: [], convertToAbsolute: false, displayValue: "Sum", sortByColumns: [] };

/** Every row as a restore brings it back: the widget's configuration in its normal form. */
async function everyRowRestored(page) {
  const rows = await everyRow(page);
  rows.widgets = rows.widgets.map((widget) => ({ ...widget, config: JSON.stringify(normalConfig) }));
  return rows;
}

async function signedIn(world, page, standin) {
  await openBackupTab(page);
  await signIn(world, page, standin);
  await waitForText(page, "Google Drive Status: Signed In");
}

/** Presses the backup's button; waits until the drive has the upload and the tab says so. */
async function backUp(page, standin, button) {
  const uploads = () => standin.requests.filter((request) => request.path.startsWith("/upload/")).length;
  const before = uploads();
  await press(page, xpath.button(button));
  await waitFor(() => uploads() > before, 15_000, "the upload to reach the drive");
  await waitForText(page, "Data backed up successfully");
  await find(page, xpath.button("Update Backup"));
}

async function restore(page) {
  await press(page, xpath.button("Restore"));
  await waitForText(page, "Restoring backup will cause all data to be overwritten.");
  await press(page, xpath.button("Confirm"));
}

/** Whether any file under `folder` holds `text`. */
function filesHolding(folder, text) {
  const found = [];
  for (const entry of readdirSync(folder, { recursive: true })) {
    const path = join(folder, entry);
    try {
      if (statSync(path).isFile() && readFileSync(path).includes(text)) found.push(path);
    } catch {
      // a file the web view's processes removed meanwhile
    }
  }
  return found;
}

/** Keeps the text of every toast the page shows from now on, in `window.toastsSeen`. */
function recordToasts(page) {
  return page.run(() => {
    window.toastsSeen = [];
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (node instanceof Element && node.matches("[data-sonner-toast]")) window.toastsSeen.push(node.textContent);
        }
      }
    }).observe(document.body, { childList: true, subtree: true });
  });
}

test("signing in through a second launch, then creating and updating the backup; the token is kept only in the Secret Service", async (t) => {
  const { world, page, standin } = await startBackupWorld((end) => t.after(end));
  await putRecords(page);
  await openBackupTab(page);
  await waitForText(page, "Google Drive Status: Not Signed In");
  // Leaving the tab and coming back leaves one listener: the answer is read once.
  await recordToasts(page);
  for (const name of ["Accounts", "Backup", "Accounts", "Backup"]) await press(page, tab(name));
  await waitForText(page, "Google Drive Status: Not Signed In");

  const address = new URL(await signIn(world, page, standin));
  assert.equal(`${address.origin}${address.pathname}`, `${standin.origin}/o/oauth2/v2/auth`);
  assert.deepEqual([...address.searchParams.keys()], ["client_id", "redirect_uri", "response_type", "scope", "state"]);
  assert.equal(address.searchParams.get("client_id"), "pirm-e2e");
  assert.equal(address.searchParams.get("redirect_uri"), `${standin.origin}/auth`);
  assert.equal(address.searchParams.get("response_type"), "token");
  assert.equal(address.searchParams.get("scope"), "https://www.googleapis.com/auth/drive.appdata");
  assert.match(address.searchParams.get("state"), /^[A-Za-z0-9_-]{43}$/);
  await waitForText(page, "Google Drive Status: Signed In");
  await waitForText(page, "No backup found");

  await backUp(page, standin, "Create Backup");
  await waitForText(page, "Backup Found");
  assert.equal(standin.files.length, 1);
  const [file] = standin.files;
  assert.equal(file.name, "backup.json");
  assert.deepEqual(file.parents, ["appDataFolder"]);
  const created = file.content.toString("utf8");
  assert.equal(created, JSON.stringify(JSON.parse(created)), "written compactly");
  const document = JSON.parse(created);
  assert.deepEqual(document.map((account) => account.id), ["acc1", "acc2"]);
  assert.deepEqual(document[0].categories, [{ id: "cat1", name: "Food", icon: "data:image/png;base64,iVBORw0KGgo=",
    subCategories: [{ id: "sub1", name: "Café", icon: null }] }]);
  assert.deepEqual(document[0].transactions[0], { id: "tx1", title: "Bread", description: null,
    date: "2024-03-14T22:00:00.000Z", payee: "Baker", isTemporary: true, amount: -2.5, balance: -2.5, order: 0,
    categoryId: "cat1", subCategoryId: "sub1" });
  assert.deepEqual(document[0].widgets, [{ id: "wid1", name: "Spent", x: 0, y: 0, width: 4, height: 2,
    config: normalConfig }]);
  const token = [...standin.tokens][0];
  const driveCalls = standin.requests.filter((request) => request.path !== "/o/oauth2/v2/auth" && request.method !== "OPTIONS");
  assert.ok(driveCalls.length >= 2);
  for (const request of driveCalls) assert.equal(request.authorization, `Bearer ${token}`);

  // A second backup replaces the content of the same file.
  await insertTransaction(page, { id: "tx4", title: "Later", date: 1710626400, amount: 1, balance: 4, account_id: "acc2" });
  const firstTime = file.modifiedTime;
  await backUp(page, standin, "Update Backup");
  assert.equal(standin.files.length, 1);
  assert.ok(file.modifiedTime > firstTime);
  assert.match(file.content.toString("utf8"), /^--\S+\r\n/, "the update's body is kept as it was sent");
  assert.ok(file.content.includes('"id":"tx4"'));

  assert.deepEqual(await storedItemLabels(world, "google_token"), ["google_token"]);
  assert.deepEqual(filesHolding(world.root, token), [], "the token is in no file of the world");
  assert.deepEqual(
    (await page.run(() => window.toastsSeen)).filter((text) => text.includes("Google Authentication Failed.")),
    [],
    "the answer was read by one listener only",
  );

  // The record outlives the program: signed in again on the next start.
  await world.endSession();
  const again = await world.drive();
  await again.ready();
  await openBackupTab(again);
  await waitForText(again, "Google Drive Status: Signed In");
  await waitForText(again, "Backup Found");

  await press(again, '//button[@aria-label="Sign out"]');
  await waitForText(again, "Signed out from Google Drive");
  await waitForText(again, "Google Drive Status: Not Signed In");
  assert.deepEqual(await storedItemLabels(world, "google_token"), []);
});

test("restoring into an emptied database brings back every record, from a created and from an updated file", async (t) => {
  const { world, page, standin } = await startBackupWorld((end) => t.after(end));
  await putRecords(page);
  const stored = await everyRowRestored(page);
  await signedIn(world, page, standin);
  await waitForText(page, "No backup found");
  await backUp(page, standin, "Create Backup");
  assert.ok(standin.files[0].content.toString("utf8").startsWith("["), "the drive keeps the bare document");

  await sql(page, "delete from accounts");
  await restore(page);
  await waitForText(page, "Backup restored.");
  assert.deepEqual(await everyRow(page), stored);

  await backUp(page, standin, "Update Backup");
  assert.ok(standin.files[0].content.toString("utf8").startsWith("--"), "the drive keeps the multipart body");
  await sql(page, "delete from accounts");
  await restore(page);
  // The first restore's toast may still show: the rows tell that the second one has run.
  await waitFor(async () => (await select(page, "select id from accounts")).length > 0, 15_000, "the restored rows");
  assert.deepEqual(await everyRow(page), stored);
});

test("a refused restore leaves the data as it was and the confirmation open", async (t) => {
  const { world, page, standin } = await startBackupWorld((end) => t.after(end));
  await putRecords(page);
  await signedIn(world, page, standin);
  await backUp(page, standin, "Create Backup");
  const stored = await everyRow(page);
  const backup = JSON.parse(standin.files[0].content.toString("utf8"));
  /** The backup with one change, as the drive would serve it. */
  const changed = (change) => {
    const document = structuredClone(backup);
    change(document);
    return Buffer.from(JSON.stringify(document));
  };

  const refusals = [
    [
      // The first account's transaction names a category of the second account, inserted later.
      changed((document) => {
        document[1].categories = [{ id: "late", name: "Late", icon: null, subCategories: [] }];
        Object.assign(document[0].transactions[0], { categoryId: "late", subCategoryId: null });
      }),
      'Account "Main", transaction "Bread" (tx1): its category "Late" (late) belongs to account "Savings".',
    ],
    [
      changed((document) => {
        document[0].transactions[1].balance = 12345.67;
      }),
      'Account "Main", transaction "Salary" (tx2): its balance is 12345.67, but the balance before it plus its amount is 997.5.',
    ],
    [
      changed((document) => {
        document[1].transactions[0].description = "x".repeat(10_001);
      }),
      'Account "Savings", transaction "Interest" (tx3): its description is longer than 10,000 characters.',
    ],
    [Buffer.from("{}"), "The backup holds no list of accounts."],
    [Buffer.from(`\r\n${JSON.stringify(backup)}`), "Google Drive returned corrupted file format."],
    [changed((document) => {
      document.splice(1);
      document[0].widgets[0].config = { type: "Gauge" };
    }), "Invalid widget type"],
  ];
  await press(page, xpath.button("Restore"));
  for (const [content, message] of refusals) {
    standin.files[0].content = content;
    await press(page, xpath.button("Confirm"));
    await waitForText(page, message);
    await find(page, `//*[@role="alertdialog"]//*[normalize-space()="Confirm Restore"]`);
    assert.deepEqual(await everyRow(page), stored);
  }
});

test("an answer carrying another state value is refused and nothing is kept", async (t) => {
  const { world, page, standin } = await startBackupWorld((end) => t.after(end));
  await openBackupTab(page);
  standin.answerWith.state = "forged-state";
  await signIn(world, page, standin);
  await waitForText(page, "Google Authentication Failed.");
  await waitForText(page, "Google Drive Status: Not Signed In");
  assert.deepEqual(await storedItemLabels(world, "google_token"), []);
});

test("without a Secret Service the tab says the sign-in cannot be kept; the page reaches no host but the drive's", async (t) => {
  const { page, standin } = await startBackupWorld((end) => t.after(end), { secretService: false });
  await openBackupTab(page);
  await waitForText(page, "The sign-in cannot be kept");
  await waitForText(page, "No credential store is available");
  await waitForText(page, "Google Drive Status: Not Signed In");

  const otherUrl = await startOpenServer(t);
  assert.equal(await reach(page, otherUrl), "blocked");
  assert.equal(await reach(page, `${standin.origin}/drive/v3/files`), "status 401");
});

test("the build the suite was given offers the sign-in only when it has an OAuth client id and a redirect page", async (t) => {
  const { page } = await startAtStartPage(t);
  await openBackupTab(page);
  const setUp = ["PIRM_GOOGLE_CLIENT_ID", "PIRM_GOOGLE_REDIRECT_PAGE"].every((name) => buildSetting(name) !== "");
  if (setUp) {
    await find(page, xpath.button("Sign in via Google"));
    return;
  }
  await waitForText(page, "Signing in to Google Drive is not set up in this build: it needs an OAuth client id and a redirect page set when the program is built.");
  assert.equal(await page.run(() => document.querySelector("[role=tabpanel] button")), null, "no button to sign in");
});
