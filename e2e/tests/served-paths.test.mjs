import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { createWorld, frontendDist, test } from "../support/harness.mjs";

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");
const file = (path) => readFileSync(join(frontendDist, path));
const assets = readdirSync(join(frontendDist, "assets"));
const script = `/assets/${assets.find((name) => name.endsWith(".js"))}`;
const style = `/assets/${assets.find((name) => name.endsWith(".css"))}`;
const shell = file("index.html");

test("the page sees every address answered from the embedded front end", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();

  const cases = [
    ["/", "text/html", shell],
    ["/index.html", "text/html", shell],
    ["/index.html/", "text/html", shell],
    ["/index.html//", "text/html", shell],
    ["/ckv9x2p0000/transactions", "text/html", shell],
    [`${script}?v=2`, "text/javascript", file(script)],
    [style.replace("/assets/", "/assets%2F"), "text/css", file(style)],
    ["/favicon.svg", "image/svg+xml", shell],
    ["/icon.png", "image/png", file("icon.png")],
  ];
  const answers = await page.run(async (paths) => {
    const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");
    return Promise.all(
      paths.map(async (path) => {
        const response = await fetch(path);
        const body = await response.arrayBuffer();
        return {
          path,
          status: response.status,
          type: response.headers.get("content-type"),
          allowOrigin: response.headers.get("access-control-allow-origin"),
          policy: response.headers.get("content-security-policy"),
          length: body.byteLength,
          sha256: hex(await crypto.subtle.digest("SHA-256", body)),
        };
      }),
    );
  }, cases.map(([path]) => path));

  assert.deepEqual(
    answers,
    cases.map(([path, type, bytes]) => ({
      path,
      status: 200,
      type,
      allowOrigin: "pirm-app://localhost",
      policy: null,
      length: bytes.length,
      sha256: sha256(bytes),
    })),
  );
});
