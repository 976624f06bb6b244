import { invoke } from "@/shell/bridge";

/** The Downloads folder in the shell's numbering of base folders. */
export const DOWNLOAD_FOLDER = 7;

/**
 * Base64 text of the bytes, which is how file contents cross the bridge. Converted in chunks:
 * spreading a whole workbook into one call would exceed the engine's argument limit.
 */
export function toBase64(bytes: Uint8Array): string {
  const chunk = 0x8000;
  let binary = "";
  for (let start = 0; start < bytes.length; start += chunk) {
    binary += String.fromCharCode(...bytes.subarray(start, start + chunk));
  }
  return btoa(binary);
}

/**
 * Creates (or empties) the file `name` directly in the Downloads folder and writes the bytes in
 * one call. The file is closed even when the write fails; a failure of either rejects.
 */
export async function saveToDownloads(
  name: string,
  bytes: Uint8Array,
): Promise<void> {
  const rid = await invoke<number>("plugin:fs|create", {
    path: name,
    options: { baseDir: DOWNLOAD_FOLDER },
  });
  try {
    await invoke<number>("plugin:fs|write", { rid, data: toBase64(bytes) });
  } finally {
    await invoke("plugin:resources|close", { rid });
  }
}
