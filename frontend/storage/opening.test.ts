import { afterEach, expect, it, vi } from "vitest";

afterEach(() => {
  vi.resetModules();
  vi.restoreAllMocks();
  delete window.__PIRM_INTERNALS__;
});

/** A bridge that answers "plugin:sql|load" with `answer` and counts the calls. */
function bridgeAnswering(answer: () => Promise<unknown>) {
  const invoke = vi.fn((key: string) =>
    key === "plugin:sql|load" ? answer() : Promise.reject(new Error(key)),
  );
  window.__PIRM_INTERNALS__ = {
    invoke,
    registerCallback: () => 0,
    unregisterCallback: () => {},
  };
  return invoke;
}

it("opens the database once, however many callers wait for it", async () => {
  const invoke = bridgeAnswering(() => Promise.resolve("sqlite:app.db"));
  const { openDatabase } = await import("./opening");
  const [first, second] = await Promise.all([openDatabase(), openDatabase()]);
  expect(first).toBe(second);
  expect(first.url).toBe("sqlite:app.db");
  expect(invoke).toHaveBeenCalledTimes(1);
  expect(invoke).toHaveBeenCalledWith("plugin:sql|load", {
    db: "sqlite:app.db",
  });
});

it("rejects every caller with the service's text and writes it to the console once", async () => {
  // The bridge rejects with the host's error text itself.
  // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
  bridgeAnswering(() => Promise.reject("unable to open database file"));
  const errors = vi.spyOn(console, "error").mockImplementation(() => {});
  const { openDatabase } = await import("./opening");
  const answers = await Promise.allSettled([openDatabase(), openDatabase()]);
  expect(answers).toEqual([
    { status: "rejected", reason: "unable to open database file" },
    { status: "rejected", reason: "unable to open database file" },
  ]);
  expect(errors).toHaveBeenCalledTimes(1);
});
