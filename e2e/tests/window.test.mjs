import assert from "node:assert/strict";
import { createServer } from "node:http";
import { Key } from "selenium-webdriver";
import { createWorld, test, withTimeout } from "../support/harness.mjs";
import { waitForPath } from "../support/window-ui.mjs";

test("the main window shows the page shell under the application origin", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();

  const seen = await page.run(() => ({
    origin: location.origin,
    path: location.pathname,
    title: document.title,
    lang: document.documentElement.lang,
    charset: document.characterSet,
    viewport: document.querySelector('meta[name="viewport"]')?.content,
    modules: [...document.querySelectorAll('script[type="module"]')].map((s) => [s.getAttribute("src"), s.crossOrigin]),
    sheets: [...document.querySelectorAll('link[rel="stylesheet"]')].map((l) => [l.getAttribute("href"), l.crossOrigin]),
    bodyChildren: [...document.body.children].map((e) => `${e.tagName}#${e.id}`),
    styled: getComputedStyle(document.body).margin,
    size: [innerWidth, innerHeight],
  }));
  assert.equal(seen.origin, "pirm-app://localhost");
  assert.equal(seen.path, "/");
  assert.equal(seen.title, "Pirm");
  assert.equal(seen.lang, "en");
  assert.equal(seen.charset, "UTF-8");
  assert.equal(seen.viewport, "width=device-width, initial-scale=1.0");
  assert.equal(seen.modules.length, 1);
  assert.match(seen.modules[0][0], /^\/assets\/[^/]+\.js$/);
  assert.equal(seen.modules[0][1], "anonymous");
  assert.equal(seen.sheets.length, 1);
  assert.match(seen.sheets[0][0], /^\/assets\/[^/]+\.css$/);
  assert.equal(seen.sheets[0][1], "anonymous");
  assert.deepEqual(seen.bodyChildren, ["DIV#root"]);
  assert.equal(seen.styled, "0px", "the style sheet applies");
  assert.deepEqual(seen.size, [800, 600]);

  // The web view has no zoom shortcuts: the page keeps its size.
  const keys = page.driver.actions().keyDown(Key.CONTROL).sendKeys("+").sendKeys("=").keyUp(Key.CONTROL);
  await withTimeout(keys.perform(), 10_000, "pressing the zoom shortcuts");
  assert.deepEqual(await page.run(() => [innerWidth, innerHeight, devicePixelRatio]), [800, 600, 1]);
});

test("the page reaches the host only through the bridge, which checks its token", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();

  const bridge = await page.run(() => {
    const internals = window.__PIRM_INTERNALS__;
    const descriptor = Object.getOwnPropertyDescriptor(window, "__PIRM_INTERNALS__");
    return {
      listed: Object.keys(window).includes("__PIRM_INTERNALS__"),
      frozen: Object.isFrozen(internals),
      writable: descriptor.writable || descriptor.configurable,
      functions: Object.keys(internals).sort(),
    };
  });
  assert.deepEqual(bridge, {
    listed: false,
    frozen: true,
    writable: false,
    functions: ["dispatch", "invoke", "registerCallback", "unregisterCallback"],
  });

  // A key without the "plugin:" prefix names no command of the host.
  const refused = await page.run(() =>
    window.__PIRM_INTERNALS__.invoke("open_sesame", { x: 1 }).then(
      (value) => ({ value }),
      (error) => ({ error, type: typeof error }),
    ),
  );
  assert.deepEqual(refused, { error: "Command open_sesame not found", type: "string" });

  // Callbacks registered by the page run when dispatched, until unregistered.
  const dispatched = await page.run(() => {
    const internals = window.__PIRM_INTERNALS__;
    const got = [];
    const id = internals.registerCallback((message) => got.push(message));
    internals.dispatch(id, { event: "e", id: 1, payload: [1] });
    internals.unregisterCallback(id);
    internals.dispatch(id, { event: "e", id: 2, payload: [2] });
    return got;
  });
  assert.deepEqual(dispatched, [{ event: "e", id: 1, payload: [1] }]);

  // A call with a wrong token is dropped: no answer ever, one line on standard error.
  const forged = await page.run(async () => {
    const post = window.webkit.messageHandlers.pirm.postMessage(
      JSON.stringify({ token: "00000000000000000000", key: "open_sesame", args: {} }),
    );
    const settled = await Promise.race([
      post.then(() => "answered", () => "rejected"),
      new Promise((done) => setTimeout(() => done("no answer"), 1500)),
    ]);
    return settled;
  });
  assert.equal(forged, "no answer");
  assert.match(world.drivenStderr(), /command call was dropped: its bridge token is missing or does not match/);
});

test("the web view refuses to show another origin's page", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  // A page that would load if the navigation were let through.
  const elsewhere = createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html" });
    response.end("<!doctype html><title>Elsewhere</title><p>not the program</p>");
  });
  await new Promise((done) => elsewhere.listen(0, "127.0.0.1", done));
  t.after(() => elsewhere.close());
  let visits = 0;
  elsewhere.on("request", () => (visits += 1));
  const address = `http://127.0.0.1:${elsewhere.address().port}/`;

  const page = await world.drive();
  await page.ready();
  await page.run((url) => {
    location.href = url;
  }, address);
  await withTimeout(new Promise((done) => setTimeout(done, 1000)), 2000, "a pause for the navigation");
  const where = await page.run(() => ({ href: location.href, title: document.title }));
  assert.deepEqual(where, { href: "pirm-app://localhost/", title: "Pirm" });
  assert.equal(visits, 0);
});

test("a document the window leaves is let go, not kept for going back", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();
  await page.run(() =>
    addEventListener("pagehide", (event) => sessionStorage.setItem("kept for going back", String(event.persisted))),
  );
  await page.run(() => setTimeout(() => location.assign("/settings"), 0));
  await waitForPath(page, "/settings");
  await page.ready();
  assert.equal(await page.run(() => sessionStorage.getItem("kept for going back")), "false");
});
