// A Secret Service of a test's own: a private session bus (without service activation, so nothing
// starts behind the test's back) with gnome-keyring's secret store, its login keyring unlocked.
import { execFile, spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { waitFor } from "./harness.mjs";

const run = promisify(execFile);

/** A private session bus for the world; its address goes into the world's environment. */
export async function startSessionBus(world) {
  const socket = join(world.root, "session-bus");
  const config = join(world.root, "session-bus.conf");
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  // Its standard error only says that it may not raise its limit of open files.
  const bus = spawn("dbus-daemon", ["--config-file", config, "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  let printed = "";
  bus.stdout.on("data", (chunk) => (printed += chunk));
  await waitFor(() => printed.includes("\n"), 10_000, "the session bus to start");
  world.env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${socket}`;
  return () => bus.kill("SIGKILL");
}

async function nameOwned(world, name) {
  const { stdout } = await run(
    "gdbus",
    ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
      "--method", "org.freedesktop.DBus.NameHasOwner", name],
    { env: world.env },
  );
  return stdout.includes("true");
}

/** gnome-keyring's secret store on the world's bus, its login keyring created and unlocked. */
export async function startSecretService(world) {
  const stopBus = await startSessionBus(world);
  const keyring = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env: world.env,
    stdio: ["pipe", "ignore", "inherit"],
  });
  keyring.stdin.end("keyring password");
  await waitFor(() => nameOwned(world, "org.freedesktop.secrets"), 20_000, "the Secret Service to start");
  return () => {
    keyring.kill("SIGKILL");
    stopBus();
  };
}

/** The labels of the Secret Service's items whose attribute "name" is `name`. */
export async function storedItemLabels(world, name) {
  const { stdout } = await run(
    "gdbus",
    ["call", "--session", "--dest", "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets",
      "--method", "org.freedesktop.Secret.Service.SearchItems", `{'name': '${name}'}`],
    { env: world.env },
  );
  const paths = [...stdout.matchAll(/'(\/org\/freedesktop\/secrets\/collection\/[^']+)'/g)].map((m) => m[1]);
  const labels = [];
  for (const path of paths) {
    const { stdout: label } = await run(
      "gdbus",
      ["call", "--session", "--dest", "org.freedesktop.secrets", "--object-path", path,
        "--method", "org.freedesktop.DBus.Properties.Get", "org.freedesktop.Secret.Item", "Label"],
      { env: world.env },
    );
    labels.push(/<'(.*)'>/.exec(label)?.[1]);
  }
  return labels;
}
