// A stand-in for Google's sign-in and Google Drive on the loopback address, at the origin the
// end-to-end build (pirm-e2e) was given. It answers the authorization request with the redirect
// the provider makes, and the four drive requests of the backup, keeping files as the drive does:
// a multipart upload keeps its media part (the bare document), an update keeps the body as sent.
// Only one stand-in can hold the port, so a second waits until the first has closed.
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { exe, PATIENCE, sleep } from "./harness.mjs";

export const appOrigin = "pirm-app://localhost";
/** The end-to-end build of the program, beside the one the suite was given. */
export const e2eExe = join(dirname(exe), "pirm-e2e");

/** A setting of the build the suite was given: the value of a CMake cache variable. */
export function buildSetting(name) {
  const cache = readFileSync(join(dirname(exe), "CMakeCache.txt"), "utf8");
  const setting = new RegExp(`^${name}:STRING=(.*)$`, "m").exec(cache);
  if (!setting) throw new Error(`no ${name} in the build of ${exe}`);
  return setting[1];
}

/** The stand-in's origin, a setting of the build. */
export const standinOrigin = () => buildSetting("PIRM_STANDIN_ORIGIN");

const readBody = (request) =>
  new Promise((done, fail) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => done(Buffer.concat(chunks)));
    request.on("error", fail);
  });

function answer(response, status, body, headers = {}) {
  const text = typeof body === "string" || Buffer.isBuffer(body) ? body : JSON.stringify(body);
  response.writeHead(status, { "Content-Type": "application/json", ...headers });
  response.end(text);
}

const newId = () => randomBytes(12).toString("base64url");

export async function startStandin() {
  const origin = new URL(standinOrigin());
  const standin = {
    origin: origin.origin,
    /** Tokens the drive accepts; the authorization answers the last one issued. */
    tokens: new Set(),
    /** What the authorization answers: the token's lifetime in seconds and the state to send back. */
    answerWith: { expiresIn: "3599", state: undefined },
    /** Files of the application-data folder: { id, name, modifiedTime, content (Buffer), parents }. */
    files: [],
    /** Every request, as { method, path, query, authorization, contentType, body }. */
    requests: [],
    issue() {
      const token = `ya29.${randomBytes(24).toString("base64url")}`;
      this.tokens.add(token);
      return token;
    },
  };
  let clock = 0;
  // Strictly later for every change, so that the newest file is never in doubt.
  const modifiedNow = () => {
    clock = Math.max(Date.now(), clock + 1000);
    return new Date(clock).toISOString();
  };

  const server = createServer(async (request, response) => {
    const url = new URL(request.url, origin);
    const body = await readBody(request);
    standin.requests.push({
      method: request.method,
      path: url.pathname,
      query: url.search,
      authorization: request.headers.authorization,
      contentType: request.headers["content-type"],
      body,
    });
    // The page may read answers from its own origin only.
    const cors = request.headers.origin === appOrigin ? { "Access-Control-Allow-Origin": appOrigin } : {};
    if (request.method === "OPTIONS") {
      response.writeHead(204, {
        ...cors,
        "Access-Control-Allow-Methods": "GET, POST, PATCH",
        "Access-Control-Allow-Headers": "Authorization, Content-Type",
      });
      response.end();
      return;
    }

    if (request.method === "GET" && url.pathname === "/o/oauth2/v2/auth") {
      const q = url.searchParams;
      const fragment = new URLSearchParams({
        access_token: standin.issue(),
        token_type: "Bearer",
        expires_in: standin.answerWith.expiresIn,
        scope: q.get("scope") ?? "",
        state: standin.answerWith.state ?? q.get("state") ?? "",
      });
      response.writeHead(302, { Location: `${q.get("redirect_uri")}#${fragment}` });
      response.end();
      return;
    }

    const bearer = /^Bearer (.+)$/.exec(request.headers.authorization ?? "")?.[1];
    if (!standin.tokens.has(bearer)) {
      answer(response, 401, { error: { code: 401, message: "Invalid Credentials" } }, cors);
      return;
    }
    const byId = (id) => standin.files.find((file) => file.id === decodeURIComponent(id));

    if (request.method === "GET" && url.pathname === "/drive/v3/files") {
      const files = [...standin.files]
        .sort((a, b) => b.modifiedTime.localeCompare(a.modifiedTime))
        .map(({ id, name, modifiedTime }) => ({ id, name, modifiedTime }));
      answer(response, 200, { files }, cors);
      return;
    }
    if (request.method === "POST" && url.pathname === "/upload/drive/v3/files") {
      const form = await new Request("http://standin/", {
        method: "POST",
        headers: { "Content-Type": request.headers["content-type"] ?? "" },
        body,
      }).formData();
      const metadata = JSON.parse(await form.get("metadata").text());
      const parts = await Promise.all(form.getAll("file").map((part) => part.arrayBuffer()));
      const file = {
        id: newId(),
        name: metadata.name,
        parents: metadata.parents,
        modifiedTime: modifiedNow(),
        content: Buffer.concat(parts.map((part) => Buffer.from(part))),
      };
      standin.files.push(file);
      answer(response, 200, { id: file.id, name: file.name }, cors);
      return;
    }
    const update = /^\/upload\/drive\/v3\/files\/([^/]+)$/.exec(url.pathname);
    if (request.method === "PATCH" && update && byId(update[1])) {
      const file = byId(update[1]);
      file.content = body;
      file.modifiedTime = modifiedNow();
      answer(response, 200, { id: file.id, name: file.name }, cors);
      return;
    }
    const download = /^\/drive\/v3\/files\/([^/]+)$/.exec(url.pathname);
    if (request.method === "GET" && download && url.searchParams.get("alt") === "media" && byId(download[1])) {
      response.writeHead(200, { "Content-Type": "application/octet-stream", ...cors });
      response.end(byId(download[1]).content);
      return;
    }
    answer(response, 404, { error: { code: 404, message: "File not found" } }, cors);
  });

  // The port is the build's: wait while another test's stand-in holds it, but not for ever.
  const deadline = Date.now() + 120_000 * PATIENCE;
  for (;;) {
    const bound = await new Promise((done) => {
      const refused = (error) => done(error);
      server.once("error", refused);
      server.listen(Number(origin.port), origin.hostname, () => {
        server.off("error", refused);
        done(true);
      });
    });
    if (bound === true) break;
    if (bound.code !== "EADDRINUSE") throw bound;
    if (Date.now() > deadline) {
      throw new Error(`the stand-in's port ${origin.host} stayed taken: is another stand-in or a benchmark running?`);
    }
    await sleep(200);
  }
  standin.close = () =>
    new Promise((done) => {
      server.close(() => done());
      server.closeAllConnections();
    });
  return standin;
}
