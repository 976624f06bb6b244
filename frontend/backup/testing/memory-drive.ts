// Test support: the drive as a stubbed `fetch` over one file held in memory. A created backup
// keeps its "file" part (the bare document, as the drive keeps a multipart upload); a download
// answers whatever `content` holds, so a test can serve any document to the restore.
import { vi } from "vitest";
import type { BackupFileInfo } from "../drive";

export const apiHost = "https://drive.test";
export const accessToken = "token";
export const backupFile: BackupFileInfo = {
  id: "file1",
  name: "backup.json",
  modifiedTime: new Date("2026-01-01T00:00:00.000Z"),
};

export interface MemoryDrive {
  /** The file's content: what the last backup uploaded, or what the test put there. */
  content: Uint8Array<ArrayBuffer>;
  /** How many uploads have reached the drive. */
  uploads: number;
}

/** Stubs `fetch` with the drive; undo with `vi.unstubAllGlobals()`. */
export function stubDrive(): MemoryDrive {
  const drive: MemoryDrive = { content: new Uint8Array(), uploads: 0 };
  vi.stubGlobal(
    "fetch",
    async (input: string | URL, init?: RequestInit): Promise<Response> => {
      const url = new URL(input);
      if (url.pathname.startsWith("/upload/")) {
        const file = (init?.body as FormData).get("file") as File;
        drive.content = new Uint8Array(await file.arrayBuffer());
        drive.uploads++;
        return Response.json({ id: backupFile.id });
      }
      if (url.searchParams.get("alt") === "media") {
        return new Response(drive.content);
      }
      return Response.json({ error: { code: 404 } }, { status: 404 });
    },
  );
  return drive;
}
