// The page's side of the host bridge. The host's bridge script defines `window.__PIRM_INTERNALS__`
// at document start; it is read at call time so that importing this module never depends on it.

export interface BridgeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

interface PirmInternals {
  invoke(key: string, args: object): Promise<unknown>;
  registerCallback(callback: (message: unknown) => void): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __PIRM_INTERNALS__?: PirmInternals;
  }
}

function internals(): PirmInternals {
  const bridge = window.__PIRM_INTERNALS__;
  if (!bridge) {
    throw new Error("The host bridge is not available in this page");
  }
  return bridge;
}

/** Calls a host command; rejects with the host's error text unchanged. */
export async function invoke<T>(
  key: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  return (await internals().invoke(key, args)) as T;
}

/**
 * Delivers every host event of the given name to `handler` until the answered function is
 * called; that function stops delivery at once and then tells the host.
 */
export async function listen<T>(
  event: string,
  handler: (event: BridgeEvent<T>) => void,
): Promise<() => Promise<void>> {
  const bridge = internals();
  const handlerId = bridge.registerCallback((message) =>
    handler(message as BridgeEvent<T>),
  );
  let eventId: number;
  try {
    eventId = (await bridge.invoke("plugin:event|listen", {
      event,
      handler: handlerId,
    })) as number;
  } catch (failure) {
    bridge.unregisterCallback(handlerId);
    throw failure;
  }
  let listening = true;
  return async () => {
    if (!listening) return;
    listening = false;
    bridge.unregisterCallback(handlerId);
    await bridge.invoke("plugin:event|unlisten", { event, eventId });
  };
}
