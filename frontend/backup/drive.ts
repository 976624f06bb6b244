// The four requests to Google Drive (API version 3) that keep the one backup file in the
// application-data folder. Each carries the access token; `fetch` is the page's own.
import { z } from "@/ui/validation";
import { splitIntoParts } from "./backup-content";

export interface BackupFileInfo {
  id: string;
  name: string;
  modifiedTime: Date;
}

export interface Drive {
  apiHost: string;
  accessToken: string;
}

export const backupFailed =
  "An error occurred while trying to create a backup.";

const fileList = z.object({
  files: z.array(
    z.object({
      id: z.string(),
      name: z.string(),
      modifiedTime: z.iso.datetime({ offset: true }),
    }),
  ),
});

function authorization(drive: Drive): HeadersInit {
  return { Authorization: `Bearer ${drive.accessToken}` };
}

/**
 * The newest file of the application-data folder, or null when there is none or the answer has
 * another form (the drive's error answers among them). A request that cannot be sent, or an
 * answer that is not JSON, rejects.
 */
export async function lookUpBackup(
  drive: Drive,
): Promise<BackupFileInfo | null> {
  const query = [
    "spaces=appDataFolder",
    `fields=${encodeURIComponent("files(id,name,modifiedTime)")}`,
    `orderBy=${encodeURIComponent("recency desc")}`,
  ].join("&");
  const answer = await fetch(`${drive.apiHost}/drive/v3/files?${query}`, {
    headers: authorization(drive),
  });
  const listed = fileList.safeParse(await answer.json());
  const newest = listed.success ? listed.data.files[0] : undefined;
  if (!newest) return null;
  return {
    id: newest.id,
    name: newest.name,
    modifiedTime: new Date(newest.modifiedTime),
  };
}

function jsonFile(content: BlobPart, name: string): Blob {
  return new File([content], name, { type: "application/json" });
}

async function sendUpload(url: string, init: RequestInit): Promise<void> {
  const answer = await fetch(url, init);
  if (!answer.ok) throw new Error(backupFailed);
}

/** Creates "backup.json" in the application-data folder with the document as its content. */
export async function createBackup(
  drive: Drive,
  document: string,
): Promise<void> {
  const body = new FormData();
  const metadata = JSON.stringify({
    name: "backup.json",
    description: "Full backup data for Pirm",
    parents: ["appDataFolder"],
  });
  body.append("metadata", jsonFile(metadata, "metadata.json"));
  body.append("file", jsonFile(document, "media.json"));
  await sendUpload(
    `${drive.apiHost}/upload/drive/v3/files?uploadType=multipart`,
    { method: "POST", headers: authorization(drive), body },
  );
}

/**
 * Replaces the content of the file with the document. The drive keeps this body as it is sent, so
 * a document larger than one part may hold is sent as several "file" parts, which the restore joins.
 */
export async function updateBackup(
  drive: Drive,
  fileId: string,
  document: string,
): Promise<void> {
  const body = new FormData();
  for (const piece of splitIntoParts(document)) {
    body.append(
      "file",
      jsonFile(piece as Uint8Array<ArrayBuffer>, "media.json"),
    );
  }
  await sendUpload(
    `${drive.apiHost}/upload/drive/v3/files/${encodeURIComponent(fileId)}`,
    { method: "PATCH", headers: authorization(drive), body },
  );
}

/** The file's content as bytes, whatever the answer's status. */
export async function downloadBackup(
  drive: Drive,
  fileId: string,
): Promise<Uint8Array> {
  const answer = await fetch(
    `${drive.apiHost}/drive/v3/files/${encodeURIComponent(fileId)}?alt=media`,
    { headers: authorization(drive) },
  );
  return new Uint8Array(await answer.arrayBuffer());
}
