// The import's worker: it holds the session of one picked workbook and answers the page's
// requests (import-client.ts), so that reading and reviewing a large sheet never holds up the
// page.
import { ImportSession, type WorkbookSession } from "./import-session";
import type { SessionAnswer, SessionRequest } from "./import-client";

interface WorkerScope {
  onmessage: ((event: MessageEvent<SessionRequest>) => void) | null;
  postMessage(answer: SessionAnswer): void;
}

const scope = self as unknown as WorkerScope;
const session: WorkbookSession = new ImportSession();

scope.onmessage = ({ data: { id, method, args } }) => {
  const run = session[method].bind(session) as (
    ...args: unknown[]
  ) => Promise<unknown>;
  run(...args).then(
    (value) => scope.postMessage({ id, value }),
    (failure: unknown) => scope.postMessage({ id, failure: String(failure) }),
  );
};
