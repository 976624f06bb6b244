// The cloud backup of an account holding 50,000 transactions, in the real window, over the
// stand-in for Google Drive: the time from pressing "Update Backup" until the drive has the file
// and the tab says so, and from pressing "Confirm" in the restore's confirmation until the
// confirmation has closed. Beside them, their floors in the same run: the five reads and one
// upload of a body of the same size straight from the page (for the backup), and the download,
// its parsing and one all-or-nothing write of the same rows (for the restore).
// Usage: node bench/backup.mjs [runs]   (PIRM_EXE names the program; pirm-e2e beside it is run)
import { openBackupTab, signIn, startBackupWorld } from "../support/backup-world.mjs";
import { waitFor } from "../support/harness.mjs";
import { insertAccount, select } from "../support/records.mjs";
import { press, waitForText, xpath } from "../support/window-ui.mjs";

const runs = Number(process.argv[2] ?? 3);
const COUNT = 50_000;
const ACCOUNT = "benchaccount";

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  const mean = sorted.reduce((sum, t) => sum + t, 0) / sorted.length;
  return [median, mean, sorted[0], sorted.at(-1)].map((t) => t.toFixed(0).padStart(8)).join(" ");
}

/** `count` transactions of one account that keep the ledger rule, 70 a day. */
function seed(page, count) {
  return page.run(
    async (account, total) => {
      const rows = [];
      let balance = 0;
      const first = new Date(2020, 0, 1).getTime() / 1000;
      for (let i = 0; i < total; i++) {
        const amount = i % 7 === 0 ? 2500 : -((i * 37) % 9000) / 100;
        balance += amount;
        rows.push([`benchtransaction${String(i).padStart(8, "0")}`, `Purchase ${i % 500}`,
          i % 3 === 0 ? `Note ${i}` : null, first + Math.floor(i / 70) * 86400, i % 5 === 0 ? `Shop ${i % 40}` : null,
          i % 11 === 0 ? 1 : 0, amount, balance, i % 70, null, null, account]);
      }
      for (let at = 0; at < rows.length; at += 2730) {
        const chunk = rows.slice(at, at + 2730);
        const places = chunk.map(() => "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").join(", ");
        await window.__PIRM_INTERNALS__.invoke("plugin:sql|execute", {
          db: "sqlite:app.db", query: `insert into transactions values ${places}`, values: chunk.flat() });
      }
    },
    ACCOUNT,
    count,
  );
}

/** The backup's floor: the five reads through the bridge and one upload of `size` bytes. */
function backupFloor(page, apiHost, token, fileId, size) {
  return page.run(
    async (apiHost, token, fileId, size) => {
      const start = performance.now();
      for (const table of ["accounts", "categories", "sub_categories", "transactions", "widgets"]) {
        await window.__PIRM_INTERNALS__.invoke("plugin:sql|select", {
          db: "sqlite:app.db", query: `select * from "${table}"`, values: [] });
      }
      const body = new FormData();
      body.append("file", new File(["x".repeat(size)], "media.json", { type: "application/json" }));
      const answer = await fetch(`${apiHost}/upload/drive/v3/files/${fileId}`, {
        method: "PATCH", headers: { Authorization: `Bearer ${token}` }, body });
      if (!answer.ok) throw new Error(`upload answered ${answer.status}`);
      return performance.now() - start;
    },
    apiHost, token, fileId, size,
  );
}

/** The restore's floor: the download, its parsing and one batch deleting and inserting the same rows. */
function restoreFloor(page, apiHost, token, fileId) {
  return page.run(
    async (apiHost, token, fileId) => {
      const start = performance.now();
      const answer = await fetch(`${apiHost}/drive/v3/files/${fileId}?alt=media`, {
        headers: { Authorization: `Bearer ${token}` } });
      const text = await answer.text();
      // The update's body: "--" boundary, then parts of headers and content, then "--".
      const delimiter = text.slice(0, text.indexOf("\r\n"));
      const parts = text.slice(delimiter.length).split(`\r\n${delimiter}`).slice(0, -1);
      const accounts = JSON.parse(parts.map((part) => part.slice(part.indexOf("\r\n\r\n") + 4)).join(""));
      const statements = [{ query: "delete from accounts", values: [] }];
      for (const account of accounts) {
        statements.push({ query: "insert into accounts values (?, ?, ?)", values: [account.id, account.name, account.currency] });
        const rows = account.transactions.map((t) => [t.id, t.title, t.description, Date.parse(t.date) / 1000, t.payee,
          t.isTemporary ? 1 : 0, t.amount, t.balance, t.order, t.categoryId, t.subCategoryId, account.id]);
        for (let at = 0; at < rows.length; at += 2730) {
          const chunk = rows.slice(at, at + 2730);
          statements.push({
            query: `insert into transactions values ${chunk.map(() => "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").join(", ")}`,
            values: chunk.flat() });
        }
      }
      await window.__PIRM_INTERNALS__.invoke("plugin:sql|batch", { db: "sqlite:app.db", statements });
      return performance.now() - start;
    },
    apiHost, token, fileId,
  );
}

const ends = [];
try {
  const { world, page, standin } = await startBackupWorld((end) => ends.push(end));
  await insertAccount(page, ACCOUNT, "Bench", "USD");
  await seed(page, COUNT);
  await openBackupTab(page);
  await signIn(world, page, standin);
  await waitForText(page, "No backup found");
  const uploads = () => standin.requests.filter((request) => request.path.startsWith("/upload/")).length;
  const backUp = async (button) => {
    const before = uploads();
    const start = Date.now();
    await press(page, xpath.button(button));
    await waitFor(() => uploads() > before, 120_000, "the upload");
    await waitFor(() => page.run(() => !document.querySelector("button[disabled]")), 120_000, "the busy button");
    return Date.now() - start;
  };
  await backUp("Create Backup");
  await waitForText(page, "Update Backup");

  const token = [...standin.tokens].at(-1);
  const [file] = standin.files;
  const backups = [];
  const backupFloors = [];
  const restores = [];
  const restoreFloors = [];
  for (let run = 0; run < runs; run++) {
    backups.push(await backUp("Update Backup"));
    backupFloors.push(await backupFloor(page, standin.origin, token, file.id, file.content.length));
    // The floor's upload replaced the content; the next restore reads the program's own again.
    await backUp("Update Backup");
    await press(page, xpath.button("Restore"));
    await waitForText(page, "Are you sure you want to proceed?");
    const start = Date.now();
    await press(page, xpath.button("Confirm"));
    await waitFor(() => page.run(() => !document.querySelector('[role="alertdialog"]')), 120_000, "the restore");
    restores.push(Date.now() - start);
    restoreFloors.push(await restoreFloor(page, standin.origin, token, file.id));
  }
  const [{ count }] = await select(page, "select count(*) as count from transactions");
  if (count !== COUNT) throw new Error(`the restore left ${count} transactions`);
  console.log(`backup and restore of ${COUNT} transactions (${(file.content.length / 1048576).toFixed(1)} MiB), ms over ${runs} runs`);
  console.log("                                   median     mean      min      max");
  console.log(`backup (press to upload answered) ${summary(backups)}`);
  console.log(`  floor: 5 reads + 1 upload       ${summary(backupFloors)}`);
  console.log(`restore (confirm to dialog closed)${summary(restores)}`);
  console.log(`  floor: download + parse + batch ${summary(restoreFloors)}`);
} finally {
  for (const end of ends.reverse()) await end();
}
