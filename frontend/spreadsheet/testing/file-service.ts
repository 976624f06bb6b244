// Test support: a stand-in for the host's file service that keeps written files in memory, over
// the SQL service as the rest of the bridge.
import type { Invoke } from "@/storage/sql-client";
import {
  installAsBridge,
  type SqlService,
} from "@/storage/testing/sql-service";

export interface FakeFiles {
  /** Contents of every file written, by the path the page gave. */
  files: Map<string, Buffer<ArrayBuffer>>;
  /** Every file-service and resource call, in order. */
  calls: { key: string; args: Record<string, unknown> }[];
  /** Makes the next "plugin:fs|write" fail with this text. */
  failNextWrite(text: string): void;
  /** Holds every "plugin:fs|create" back until the answered function is called. */
  holdCreates(): () => void;
}

// eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- the bridge rejects with the host's text
const refuse = (text: string) => Promise.reject(text);

export function installWithFakeFiles(service: SqlService): FakeFiles {
  const files = new Map<string, Buffer<ArrayBuffer>>();
  const open = new Map<number, string>();
  const calls: FakeFiles["calls"] = [];
  let nextRid = 1;
  let writeFailure: string | undefined;
  let held: Promise<void> | undefined;

  const invoke = (async (key: string, args: Record<string, unknown>) => {
    if (!key.startsWith("plugin:fs|") && !key.startsWith("plugin:resources|"))
      return service.invoke(key, args);
    calls.push({ key, args });
    if (key === "plugin:fs|create") {
      await held;
      const rid = nextRid++;
      open.set(rid, String(args.path));
      files.set(String(args.path), Buffer.alloc(0));
      return rid;
    }
    const path = open.get(Number(args.rid));
    // The host's refusals arrive as plain text, not as errors.
    if (path === undefined)
      return refuse(`resource id ${String(args.rid)} is invalid`);
    if (key === "plugin:resources|close") {
      open.delete(Number(args.rid));
      return null;
    }
    if (writeFailure !== undefined) {
      const text = writeFailure;
      writeFailure = undefined;
      return refuse(text);
    }
    const bytes = Buffer.from(String(args.data), "base64");
    files.set(path, Buffer.concat([files.get(path) ?? Buffer.alloc(0), bytes]));
    return bytes.length;
  }) as Invoke;

  installAsBridge({ ...service, invoke });
  return {
    files,
    calls,
    failNextWrite: (text) => (writeFailure = text),
    holdCreates() {
      let release = () => {};
      held = new Promise<void>((resolve) => (release = resolve));
      return () => {
        held = undefined;
        release();
      };
    },
  };
}
