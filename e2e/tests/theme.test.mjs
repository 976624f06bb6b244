import assert from "node:assert/strict";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createWorld, test, waitFor } from "../support/harness.mjs";

const THEME_KEY = "pirm-ui-theme";

/** The theme classes on the root element, once the application has rendered. */
function themeClasses(page) {
  return waitFor(
    async () => {
      const classes = await page.run(() => [...document.documentElement.classList]);
      return classes.length > 0 && classes;
    },
    20_000,
    "the application to render its theme class",
  );
}

test("the database is opened before rendering, and the chosen theme survives a restart", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());

  let page = await world.drive();
  await page.ready();
  const systemDark = await page.run(() => matchMedia("(prefers-color-scheme: dark)").matches);
  assert.deepEqual(await themeClasses(page), [systemDark ? "dark" : "light"]);
  assert.equal(await page.run((key) => localStorage.getItem(key), THEME_KEY), null);
  assert.ok(existsSync(join(world.folders.XDG_DATA_HOME, "com.user.pirm", "app.db")));

  const chosen = systemDark ? "light" : "dark";
  await page.run((key, value) => {
    localStorage.setItem(key, value);
    location.reload();
  }, THEME_KEY, chosen);
  await page.ready();
  await waitFor(
    async () => (await page.run(() => document.documentElement.className)) === chosen,
    20_000,
    "the reloaded page to apply the stored theme",
  );

  await world.endSession();
  await waitFor(() => world.drivenStatus() !== undefined, 15_000, "the first run to end");
  assert.equal(world.drivenStatus(), 0);

  page = await world.drive();
  await page.ready();
  assert.deepEqual(await themeClasses(page), [chosen]);
});

test("a database that cannot be opened leaves the window empty", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const folder = join(world.folders.XDG_DATA_HOME, "com.user.pirm");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "app.db"), "not a database ".repeat(512));

  const page = await world.drive();
  await page.ready();
  // The page's own load went out first; once a second load has been refused too, the first one
  // has had its answer (or is about to).
  const refusal = await page.run(() =>
    window.__PIRM_INTERNALS__.invoke("plugin:sql|load", { db: "sqlite:app.db" }).then(
      () => "loaded",
      (error) => error,
    ),
  );
  assert.match(refusal, /file is not a database/);
  // The loads are answered in order, so the page's own refusal has arrived. Whatever it scheduled
  // (a render runs from a task of its own) has run once the page has painted a frame and run the
  // task queued after it.
  await page.run(() => new Promise((settled) => requestAnimationFrame(() => setTimeout(settled))));
  const shown = await page.run(() => ({
    classes: document.documentElement.className,
    content: document.getElementById("root").innerHTML,
  }));
  assert.deepEqual(shown, { classes: "", content: "" });
});
