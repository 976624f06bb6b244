// The cloud sign-in's rules: the sign-in record and its status, the state value, the request
// and the reading of the provider's answer. No React and no host calls here.
import type { GoogleSettings } from "./google-settings";

/** The sign-in record; `expiresIn` is the instant the token stops being valid (ISO 8601, UTC). */
export interface StoredToken {
  accessToken: string | null;
  expiresIn: string | null;
}

export type SignInStatus = "Not Signed In" | "Expired" | "Signed In";

export function signInStatus(
  record: StoredToken | null,
  now: Date,
): SignInStatus {
  if (!record?.accessToken) return "Not Signed In";
  if (record.expiresIn !== null && new Date(record.expiresIn) < now) {
    return "Expired";
  }
  return "Signed In";
}

/** A fresh, unguessable state value: 32 bytes of the platform's cryptographic generator, base64url. */
export function newStateValue(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(32));
  return btoa(String.fromCharCode(...bytes))
    .replace(/\+/g, "-")
    .replace(/\//g, "_")
    .replace(/=+$/, "");
}

const driveAppDataScope = "https://www.googleapis.com/auth/drive.appdata";

/** The authorization request of the implicit grant, its parameters in the provider's order. */
export function signInRequest(settings: GoogleSettings, state: string): string {
  const parameters: [string, string][] = [
    ["client_id", settings.clientId],
    ["redirect_uri", settings.redirectPage],
    ["response_type", "token"],
    ["scope", driveAppDataScope],
    ["state", state],
  ];
  const query = parameters
    .map(([name, value]) => `${name}=${encodeURIComponent(value)}`)
    .join("&");
  return `${settings.authorizationEndpoint}?${query}`;
}

const decimalSeconds = /^[+-]?\d+(\.\d+)?$/;

/**
 * Reads the provider's answer, the payload of "deep-link://new-url" (a list of URL texts), as
 * the sign-in record it carries, read at `now`. Answers null when the answer is to be refused: no
 * URL, no fragment, no token, no usable lifetime, or a state value other than `latestState`.
 */
export function readSignInAnswer(
  urls: unknown,
  latestState: string | null,
  now: Date,
): StoredToken | null {
  if (!Array.isArray(urls) || typeof urls[0] !== "string") return null;
  const [, fragment = ""] = urls[0].split("#");
  if (fragment === "") return null;
  // A leading "?" would be dropped by URLSearchParams; the "&" keeps it a part of the first name.
  const parameters = new URLSearchParams(`&${fragment}`);
  const accessToken = parameters.get("access_token");
  const lifetime = parameters.get("expires_in") ?? "";
  const state = parameters.get("state");
  if (!accessToken || !decimalSeconds.test(lifetime)) return null;
  const seconds = Math.trunc(Number(lifetime));
  if (seconds === 0) return null;
  if (latestState === null || state !== latestState) return null;
  const expiry = new Date(now.getTime() + seconds * 1000);
  if (Number.isNaN(expiry.getTime())) return null;
  return { accessToken, expiresIn: expiry.toISOString() };
}
