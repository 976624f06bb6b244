import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { crc32, deflateSync } from "node:zlib";
import { By, Key } from "selenium-webdriver";
import { createWorld, test, waitFor, withTimeout } from "../support/harness.mjs";

test("the page's calls are answered by the services or refused with the host's exact texts", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  // Downloads as xdg-user-dirs sets it when the user's Downloads folder is disabled: the home
  // folder, with its hidden settings files and a named pipe beside a visible file.
  const home = world.folders.HOME;
  writeFileSync(join(world.folders.XDG_CONFIG_HOME, "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/"\n');
  writeFileSync(join(home, ".profile"), "# profile\n");
  writeFileSync(join(home, "visible.txt"), "visible");
  execFileSync("mkfifo", [join(home, "pipe.txt")]);
  const page = await world.drive();
  await page.ready();

  const outcomes = await page.run(async () => {
    const calls = [
      ["plugin:app|version", {}],
      ["plugin:window|title", {}],
      ["plugin:window|inner_size", {}],
      ["plugin:window|is_resizable", {}],
      ["plugin:webview|get_all_webviews", {}],
      ["plugin:path|join", { paths: ["/a", "b/../c"] }],
      ["plugin:fs|read", { rid: 1, len: 8 }],
      ["plugin:window|set_title", { value: "other" }],
      ["plugin:tray|new", {}],
      ["plugin:menu|new", {}],
      ["plugin:fs|scope-app-index", {}],
      ["plugin:opener|open_url", { url: "file:///etc/passwd" }],
      ["plugin:opener|open_url", { url: "HTTPS://example.com/" }],
      ["plugin:resources|close", { rid: 4242 }],
    ];
    const answers = [];
    for (const [key, args] of calls) {
      answers.push(
        await window.__PIRM_INTERNALS__.invoke(key, args).then(
          (ok) => [key, { ok }],
          (error) => [key, { error }],
        ),
      );
    }
    return answers;
  });
  assert.deepEqual(outcomes, [
    ["plugin:app|version", { ok: "0.1.0" }],
    ["plugin:window|title", { ok: "pirm" }],
    ["plugin:window|inner_size", { ok: { width: 800, height: 600 } }],
    ["plugin:window|is_resizable", { ok: true }],
    ["plugin:webview|get_all_webviews", { ok: [{ label: "main", windowLabel: "main" }] }],
    ["plugin:path|join", { ok: "/a/c" }],
    ["plugin:fs|read", { error: "Command plugin:fs|read not allowed by ACL" }],
    ["plugin:window|set_title", { error: "Command plugin:window|set_title not allowed by ACL" }],
    ["plugin:tray|new", { error: "Command new not found" }],
    ["plugin:menu|new", { error: "Command new not found" }],
    ["plugin:fs|scope-app-index", { error: "Command scope-app-index not found" }],
    ["plugin:opener|open_url", { error: "Not allowed to open url file:///etc/passwd" }],
    ["plugin:opener|open_url", { error: "Not allowed to open url HTTPS://example.com/" }],
    ["plugin:resources|close", { error: "resource id 4242 is invalid" }],
  ]);

  // Messages nested far deeper than any call, posted without the token straight to the handler,
  // are dropped unread wherever the deep member stands; the program keeps answering.
  const afterDeepPosts = await page.run(async () => {
    const handler = window.webkit.messageHandlers.pirm;
    for (const depth of [100_000, 1_000_000]) {
      const deep = "[".repeat(depth) + "]".repeat(depth);
      // A dropped call is never answered: its promise is left pending.
      handler.postMessage(`{"a":${deep},"b":1}`);
      handler.postMessage(`{"key":"plugin:sql|select","args":{"values":[${deep}],"db":"sqlite:app.db"}}`);
    }
    return window.__PIRM_INTERNALS__.invoke("plugin:app|version");
  });
  assert.equal(afterDeepPosts, "0.1.0");

  // A named pipe is refused at once, hidden files are out of reach, a visible file is read.
  const files = await page.run(async () => {
    const downloads = { baseDir: 7 };
    const calls = [
      ["plugin:fs|read_text_file", { path: "pipe.txt", options: downloads }],
      ["plugin:fs|write_text_file", { path: "pipe.txt", data: "x", options: downloads }],
      ["plugin:fs|read_text_file", { path: ".profile", options: downloads }],
      ["plugin:fs|write_text_file", { path: ".profile", data: "x", options: { ...downloads, append: true } }],
      ["plugin:fs|read_text_file", { path: "visible.txt", options: downloads }],
    ];
    const answers = [];
    for (const [key, args] of calls) {
      answers.push(await window.__PIRM_INTERNALS__.invoke(key, args).then((ok) => ({ ok }), (error) => ({ error })));
    }
    return answers;
  });
  assert.deepEqual(files, [
    { error: `cannot open ${join(home, "pipe.txt")}: it is a named pipe, not a regular file` },
    { error: `cannot open ${join(home, "pipe.txt")}: it is a named pipe, not a regular file` },
    { error: `forbidden path: ${join(home, ".profile")}` },
    { error: `forbidden path: ${join(home, ".profile")}` },
    { ok: "visible" },
  ]);
  assert.equal(readFileSync(join(home, ".profile"), "utf8"), "# profile\n");

  // An image is read as the file commands read a file: the pipe is refused at once, and so is a
  // folder.
  const pixels = [255, 0, 0, 255, 0, 0, 255, 128];
  writeFileSync(join(home, "picture.png"), png(2, 1, pixels));
  const images = await page.run(async (paths) => {
    const bridge = window.__PIRM_INTERNALS__;
    const answers = [];
    for (const path of paths) {
      answers.push(
        await bridge.invoke("plugin:image|from_path", { path }).then(
          async (rid) => ({ size: await bridge.invoke("plugin:image|size", { rid }) }),
          (error) => ({ error }),
        ),
      );
    }
    return answers;
  }, ["pipe.txt", "", ".profile", "picture.png"].map((name) => join(home, name)));
  assert.deepEqual(images, [
    { error: `cannot open ${join(home, "pipe.txt")}: it is a named pipe, not a regular file` },
    { error: `cannot open ${home}: it is a folder, not a regular file` },
    { error: `forbidden path: ${join(home, ".profile")}` },
    { size: { width: 2, height: 1 } },
  ]);

  // A listing of Downloads leaves out the hidden names the scope refuses.
  const names = await page.run(async () => {
    const listing = await window.__PIRM_INTERNALS__.invoke("plugin:fs|read_dir", { path: "", options: { baseDir: 7 } });
    return listing.map((entry) => entry.name);
  });
  assert.deepEqual(names.filter((name) => name.startsWith(".")), []);
  assert.ok(names.includes("visible.txt"), `visible.txt is listed among ${names}`);

  // An event reaches the page's listener through the bridge's dispatcher, until it unlistens.
  const delivered = await page.run(async () => {
    const bridge = window.__PIRM_INTERNALS__;
    const messages = [];
    let arrived;
    const handler = bridge.registerCallback((message) => {
      messages.push(message);
      arrived();
    });
    const first = new Promise((done) => (arrived = done));
    const eventId = await bridge.invoke("plugin:event|listen", { event: "e2e/ping", handler });
    await bridge.invoke("plugin:event|emit", { event: "e2e/ping", payload: { n: 1 } });
    await first;
    await bridge.invoke("plugin:event|unlisten", { event: "e2e/ping", eventId });
    await bridge.invoke("plugin:event|emit", { event: "e2e/ping", payload: { n: 2 } });
    // A listener of another event gets the next one, so the unlistened one had its chance.
    const later = new Promise((done) => (arrived = done));
    const other = bridge.registerCallback(() => arrived());
    await bridge.invoke("plugin:event|listen", { event: "e2e/pong", handler: other });
    await bridge.invoke("plugin:event|emit", { event: "e2e/pong" });
    await later;
    return { eventId, messages };
  });
  assert.deepEqual(delivered.messages, [{ event: "e2e/ping", id: delivered.eventId, payload: { n: 1 } }]);

  // An image decoded by the desktop's decoder is held as a resource until the page closes it.
  const image = await page.run(
    async (bytes) => {
      const bridge = window.__PIRM_INTERNALS__;
      const rid = await bridge.invoke("plugin:image|from_bytes", { bytes });
      const size = await bridge.invoke("plugin:image|size", { rid });
      const rgba = await bridge.invoke("plugin:image|rgba", { rid });
      await bridge.invoke("plugin:resources|close", { rid });
      const closed = await bridge.invoke("plugin:image|size", { rid }).then(String, String);
      return { size, rgba, closed: closed.replace(String(rid), "{rid}") };
    },
    [...png(2, 1, pixels)],
  );
  assert.deepEqual(image, { size: { width: 2, height: 1 }, rgba: pixels, closed: "resource id {rid} is invalid" });
});

// An 8-bit RGBA PNG file of the given pixels.
function png(width, height, rgba) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const checksum = Buffer.alloc(4);
    checksum.writeUInt32BE(crc32(Buffer.concat([Buffer.from(type), data])));
    return Buffer.concat([length, Buffer.from(type), data, checksum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, no interlacing
  const rows = [];
  for (let y = 0; y < height; y++) rows.push(Buffer.from([0, ...rgba.slice(y * width * 4, (y + 1) * width * 4)]));
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(rows))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// A browser stand-in: the desktop's handler for web addresses in this world records each address.
function registerAddressRecorder(world) {
  const record = join(world.root, "opened");
  const script = join(world.root, "record-address.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(script, 0o755);
  const applications = join(world.folders.XDG_DATA_HOME, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, "pirm-e2e-recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=Address recorder\nExec=${script} %u\n` +
      "MimeType=x-scheme-handler/https;\nNoDisplay=true\n",
  );
  writeFileSync(
    join(applications, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/https=pirm-e2e-recorder.desktop\n",
  );
  return () => (existsSync(record) ? readFileSync(record, "utf8") : "");
}

test("a Ctrl-click on a link to another site opens it with the system's handler; a same-origin link does not", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const opened = registerAddressRecorder(world);
  const page = await world.drive();
  await page.ready();

  const external = "https://example.com/pirm-e2e?from=anchor";
  const ctrlClickAnchor = async (href) => {
    await page.run((address) => {
      const anchor = document.createElement("a");
      anchor.id = "e2e-anchor";
      anchor.href = address;
      anchor.textContent = "a link";
      anchor.style.cssText = "display:block;position:relative;z-index:1000;padding:16px";
      document.body.prepend(anchor);
    }, href);
    const anchor = await page.driver.findElement(By.id("e2e-anchor"));
    const click = page.driver.actions().keyDown(Key.CONTROL).click(anchor).keyUp(Key.CONTROL);
    await withTimeout(click.perform(), 10_000, `Ctrl-clicking a link to ${href}`);
  };

  // The same-origin link is left to the web view, which opens it in place. Had it reached the
  // system's handler, the handler would have recorded it before the external one.
  await ctrlClickAnchor("/settings");
  await waitFor(
    () =>
      page
        .run(() => location.href === "pirm-app://localhost/settings" && document.readyState === "complete")
        .catch(() => false), // a script may meet the page while it is being replaced
    15_000,
    "the web view to open the same-origin link",
  );
  await ctrlClickAnchor(external);
  await waitFor(() => opened(), 15_000, "the system's handler to receive an address");
  assert.equal(opened(), `${external}\n`);
  assert.match(await page.run(() => location.href), /^pirm-app:\/\/localhost\//);
});
