// The Google settings the program was built with; the host's page script defines
// `window.__PIRM_GOOGLE__` at document start.

export interface GoogleSettings {
  /** The provider's OAuth 2.0 authorization address. */
  authorizationEndpoint: string;
  /** The program's OAuth client identifier. */
  clientId: string;
  /** The page that hands the provider's answer to the URL scheme. */
  redirectPage: string;
  /** The origin of Google's APIs, without a trailing "/". */
  apiHost: string;
}

declare global {
  interface Window {
    __PIRM_GOOGLE__?: GoogleSettings;
  }
}

export function googleSettings(): GoogleSettings {
  const settings = window.__PIRM_GOOGLE__;
  if (!settings) {
    throw new Error(
      "The program's Google settings are not available in this page",
    );
  }
  return settings;
}

/**
 * Whether this build can sign in: the provider refuses a request without the program's client
 * id, and its answer reaches the program only through the redirect page.
 */
export function signInIsSetUp(settings: GoogleSettings): boolean {
  return settings.clientId !== "" && settings.redirectPage !== "";
}
