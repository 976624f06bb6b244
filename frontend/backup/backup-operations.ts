// The backup and the restore, from the button to the drive and the database. The components only
// await these and show the outcome.
import {
  accounts,
  appDb,
  categories,
  subCategories,
  transactions,
  widgets,
  writeAtomically,
} from "@/storage";
import { readBackupContent } from "./backup-content";
import { documentOf, restorableBackup } from "./backup-document";
import type { BackupDocument } from "./backup-schema";
import {
  createBackup,
  downloadBackup,
  updateBackup,
  type BackupFileInfo,
} from "./drive";
import { restoreStatements } from "./restore-statements";

async function readEveryRecord() {
  return {
    accounts: await appDb.select().from(accounts),
    categories: await appDb.select().from(categories),
    subCategories: await appDb.select().from(subCategories),
    transactions: await appDb.select().from(transactions),
    widgets: await appDb.select().from(widgets),
  };
}

/** Writes every record to the backup file: replaces its content when one was found, else creates it. */
export async function backUp(
  apiHost: string,
  accessToken: string | null,
  found: BackupFileInfo | null,
): Promise<void> {
  if (!accessToken) {
    throw new Error(
      "You are not signed into your Google account. Unable to backup",
    );
  }
  const document = restorableBackup(documentOf(await readEveryRecord()));
  const text = JSON.stringify(document);
  const drive = { apiHost, accessToken };
  if (found) await updateBackup(drive, found.id, text);
  else await createBackup(drive, text);
}

/**
 * Replaces every record with those of the backup file. Everything is read, validated and checked
 * before anything is deleted, and the deletion and the inserts are one all-or-nothing write, so a
 * refused restore leaves the database as it was. Answers the restored document.
 */
export async function restore(
  apiHost: string,
  accessToken: string | null,
  found: BackupFileInfo | null,
): Promise<BackupDocument> {
  if (!found) throw new Error("No backup file found.");
  if (!accessToken) throw new Error("Unable to authenticate with Google.");
  const content = await downloadBackup({ apiHost, accessToken }, found.id);
  const document = restorableBackup(JSON.parse(readBackupContent(content)));
  await writeAtomically(restoreStatements(document));
  return document;
}
