// What the page's network may reach, seen from the page itself.
import { createServer } from "node:http";

/** What the page meets when it fetches `url`: the answer's status, or "blocked". */
export function reach(page, url) {
  return page.run(async (url) => {
    try {
      const answer = await fetch(url);
      return `status ${answer.status}`;
    } catch {
      return "blocked";
    }
  }, url);
}

/** A server on the loopback address that would let any page read it; answers its address. */
export async function startOpenServer(t) {
  const server = createServer((_, response) => {
    response.writeHead(200, { "Access-Control-Allow-Origin": "*" });
    response.end("open");
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  t.after(() => server.close());
  return `http://127.0.0.1:${server.address().port}/`;
}
