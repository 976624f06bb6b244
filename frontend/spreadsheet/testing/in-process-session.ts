// Test support: the import's session run in the test's own process, as the worker runs it in the
// window. Every request and answer is cloned as a message between page and worker would be.
import type { ClosableSession } from "../import-client";
import { ImportSession } from "../import-session";
import type { ReadBounds } from "../workbook-reader/workbook-reader";

export function inProcessSession(bounds?: ReadBounds): ClosableSession {
  const session = new ImportSession(bounds);
  const across = <T>(answer: Promise<T>) =>
    answer.then((value) => structuredClone(value));
  return {
    open: (bytes) => across(session.open(structuredClone(bytes))),
    header: (sheetName) => across(session.header(sheetName)),
    review: (sheetName, mapping, categories) =>
      across(session.review(sheetName, mapping, structuredClone(categories))),
    inserts: (accountId) => across(session.inserts(accountId)),
    close() {},
  };
}
