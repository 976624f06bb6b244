// The sign-in record in the operating system's credential store, through the host's credential
// service. Failures reject with the host's text (for example when no store is running).
import { invoke } from "@/shell/bridge";
import type { StoredToken } from "./sign-in";

const recordName = "google_token";

function asRecord(text: string): StoredToken | null {
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== "object" || parsed === null) return null;
    const { accessToken, expiresIn } = parsed as Record<string, unknown>;
    return {
      accessToken: typeof accessToken === "string" ? accessToken : null,
      expiresIn: typeof expiresIn === "string" ? expiresIn : null,
    };
  } catch {
    return null;
  }
}

/** The stored record, or null when there is none (a record that is not one reads as none). */
export async function readStoredToken(): Promise<StoredToken | null> {
  const text = await invoke<string | null>("plugin:credentials|read", {
    name: recordName,
  });
  return text === null ? null : asRecord(text);
}

export async function writeStoredToken(record: StoredToken): Promise<void> {
  const text = JSON.stringify({
    accessToken: record.accessToken,
    expiresIn: record.expiresIn,
  });
  await invoke("plugin:credentials|write", { name: recordName, secret: text });
}

export async function removeStoredToken(): Promise<void> {
  await invoke("plugin:credentials|remove", { name: recordName });
}
