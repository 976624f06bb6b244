// A world for the cloud backup's tests: the end-to-end build of the program, the stand-in for
// Google, a browser that only notes the addresses it is asked to open, and (by default) a Secret
// Service of the test's own.
import { spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createWorld, waitFor, withTimeout } from "./harness.mjs";
import { e2eExe, startStandin } from "./google-standin.mjs";
import { startSecretService } from "./secret-service.mjs";
import { press, waitForPath, waitForText, xpath } from "./window-ui.mjs";

export const tab = (text) => `//*[@role="tab"][normalize-space()="${text}"]`;

/** Makes a program that writes the address it is given to `opened` the default web browser. */
function installNotingBrowser(world) {
  const script = join(world.root, "browser.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${join(world.root, "opened")}'\n`);
  chmodSync(script, 0o755);
  const applications = join(world.folders.XDG_DATA_HOME, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, "noting-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Noting browser\nExec=${script} %u\n` +
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n",
  );
  writeFileSync(
    join(world.folders.XDG_CONFIG_HOME, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=noting-browser.desktop\nx-scheme-handler/https=noting-browser.desktop\n",
  );
}

/** The addresses the program has asked the browser to open, in order. */
export function openedAddresses(world) {
  const file = join(world.root, "opened");
  return existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
}

/** `atEnd` is handed each clean-up, to run when the test ends (a test's `t.after`). */
export async function startBackupWorld(atEnd, { secretService = true } = {}) {
  const world = await createWorld();
  atEnd(() => world.close());
  world.env.PIRM_EXE = e2eExe;
  if (secretService) atEnd(await startSecretService(world));
  const standin = await startStandin();
  atEnd(() => standin.close());
  installNotingBrowser(world);
  const page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  return { world, page, standin };
}

/** Opens the settings page's Backup tab from the home page, as a user does. */
export async function openBackupTab(page) {
  await press(page, xpath.link("Settings"));
  await waitForPath(page, "/settings");
  await press(page, tab("Backup"));
  await waitForText(page, "Google Drive Status: ");
}

/** Runs a second launch of the program with one argument, as the system does for a deep link. */
export async function secondLaunch(world, url) {
  const launch = spawn(e2eExe, [url], { env: world.env, stdio: "ignore" });
  const { code } = await withTimeout(
    new Promise((done) => launch.once("exit", (code) => done({ code }))),
    20_000,
    "the second launch to hand over",
  );
  return code;
}

/**
 * Signs in as a user does: the button opens the provider's address in the browser; the provider
 * redirects to the redirect page, which hands its fragment to the program by a second launch.
 * Answers the address the browser was asked to open.
 */
export async function signIn(world, page, standin) {
  const before = openedAddresses(world).length;
  await press(page, xpath.button("Sign in via Google"));
  await waitForText(page, "A browser has opened.");
  const address = await waitFor(() => openedAddresses(world)[before], 15_000, "the browser to be asked");
  const redirect = await fetch(address, { redirect: "manual" });
  const location = redirect.headers.get("location");
  if (!location?.startsWith(`${standin.origin}/auth#`)) throw new Error(`unexpected redirect: ${location}`);
  const code = await secondLaunch(world, `pirm://auth#${location.split("#")[1]}`);
  if (code !== 0) throw new Error(`the second launch ended with ${code}`);
  return address;
}
