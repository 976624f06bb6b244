import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke, listen } from "./bridge";

/** A host as the page sees it: the bridge object plus an event service behind "plugin:event|…". */
function installHost() {
  const callbacks = new Map<number, (message: unknown) => void>();
  const listeners = new Map<number, { event: string; handler: number }>();
  let nextCallback = 1;
  let nextEvent = 100;
  const commands: Record<string, (args: Record<string, unknown>) => unknown> = {
    "plugin:event|listen": ({ event, handler }) => {
      listeners.set(nextEvent, {
        event: event as string,
        handler: handler as number,
      });
      return nextEvent++;
    },
    "plugin:event|unlisten": ({ eventId }) =>
      listeners.delete(eventId as number),
  };
  const bridge = {
    invoke: vi.fn((key: string, args: Record<string, unknown>) => {
      const command = commands[key];
      return command
        ? Promise.resolve(command(args))
        : // The host answers a refusal with its text alone, not an Error.
          // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
          Promise.reject(`Command ${key} not allowed by ACL`);
    }),
    registerCallback(callback: (message: unknown) => void) {
      callbacks.set(nextCallback, callback);
      return nextCallback++;
    },
    unregisterCallback: vi.fn((id: number) => void callbacks.delete(id)),
    dispatch(id: number, message: object) {
      callbacks.get(id)?.(message);
    },
  };
  Object.defineProperty(window, "__PIRM_INTERNALS__", {
    value: bridge,
    configurable: true,
  });
  return {
    bridge,
    commands,
    callbacks,
    listeners,
    emit(event: string, payload: unknown) {
      for (const [id, listener] of listeners) {
        if (listener.event === event)
          bridge.dispatch(listener.handler, { event, id, payload });
      }
    },
  };
}

afterEach(() => {
  delete window.__PIRM_INTERNALS__;
});

describe("invoke", () => {
  let host: ReturnType<typeof installHost>;
  beforeEach(() => {
    host = installHost();
  });

  it("passes key and arguments through and resolves with the host's answer", async () => {
    host.commands["plugin:sql|load"] = ({ db }) => db;
    await expect(
      invoke("plugin:sql|load", { db: "sqlite:app.db" }),
    ).resolves.toBe("sqlite:app.db");
    expect(host.bridge.invoke).toHaveBeenCalledWith("plugin:sql|load", {
      db: "sqlite:app.db",
    });
  });

  it("sends an empty argument object when none is given", async () => {
    host.commands["plugin:app|version"] = () => "1.0.0";
    await invoke("plugin:app|version");
    expect(host.bridge.invoke).toHaveBeenCalledWith("plugin:app|version", {});
  });

  it("rejects with the host's error text unchanged", async () => {
    await expect(invoke("plugin:fs|remove", {})).rejects.toBe(
      "Command plugin:fs|remove not allowed by ACL",
    );
  });
});

describe("listen", () => {
  it("delivers each event of its name with the host's event id until unlistened", async () => {
    const host = installHost();
    const seen: unknown[] = [];
    const unlisten = await listen<string[]>("deep-link://new-url", (e) =>
      seen.push(e),
    );
    const [[eventId, listener]] = [...host.listeners];
    expect(listener.event).toBe("deep-link://new-url");

    host.emit("deep-link://new-url", ["pirm://a"]);
    host.emit("other", 1);
    expect(seen).toEqual([
      { event: "deep-link://new-url", id: eventId, payload: ["pirm://a"] },
    ]);

    await unlisten();
    expect(host.listeners.size).toBe(0);
    expect(host.callbacks.size).toBe(0);
    expect(host.bridge.invoke).toHaveBeenLastCalledWith(
      "plugin:event|unlisten",
      {
        event: "deep-link://new-url",
        eventId,
      },
    );
    host.bridge.dispatch(listener.handler, {
      event: "deep-link://new-url",
      id: eventId,
      payload: [],
    });
    expect(seen).toHaveLength(1);

    await unlisten();
    expect(host.bridge.invoke).toHaveBeenCalledTimes(2);
  });

  it("keeps separate listeners of one event apart", async () => {
    const host = installHost();
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = await listen("tick", first);
    await listen("tick", second);
    await stopFirst();
    host.emit("tick", 7);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith(
      expect.objectContaining({ payload: 7 }),
    );
  });

  it("drops its callback and rejects with the host's text when the host refuses", async () => {
    const host = installHost();
    delete host.commands["plugin:event|listen"];
    await expect(listen("tick", () => {})).rejects.toBe(
      "Command plugin:event|listen not allowed by ACL",
    );
    expect(host.callbacks.size).toBe(0);
  });
});

it("rejects every call when the page has no host bridge", async () => {
  await expect(invoke("plugin:sql|load", {})).rejects.toThrow("host bridge");
  await expect(listen("tick", () => {})).rejects.toThrow("host bridge");
});
