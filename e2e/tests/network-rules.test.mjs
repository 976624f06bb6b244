import assert from "node:assert/strict";
import { readdirSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { createWorld, exe, test, waitFor } from "../support/harness.mjs";
import { e2eExe, startStandin } from "../support/google-standin.mjs";
import { reach, startOpenServer } from "../support/page-network.mjs";
import { waitForText } from "../support/window-ui.mjs";

test("the rules a start compiled are used by the next start with the same rules, never by a build with other rules", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const standin = await startStandin();
  t.after(() => standin.close());
  const otherUrl = await startOpenServer(t);
  const driveUrl = `${standin.origin}/drive/v3/files`;
  const rulesFolder = join(world.folders.XDG_DATA_HOME, "com.user.pirm", "content-rules");

  // The program's build reaches Google's drive only; the end-to-end build reaches the stand-in's.
  // Each start after the first takes the rules from the folder when they are the same.
  const starts = [
    { program: exe, drive: "blocked", compiles: true },
    { program: e2eExe, drive: "status 401", compiles: true },
    { program: e2eExe, drive: "status 401", compiles: false },
    { program: exe, drive: "blocked", compiles: true },
  ];
  let kept;
  for (const [index, start] of starts.entries()) {
    world.env.PIRM_EXE = start.program;
    // The exit status of this start, not of the one before.
    rmSync(join(world.root, "status"), { force: true });
    const page = await world.drive();
    await page.ready();
    await waitForText(page, "Select an account to get started");
    assert.equal(await reach(page, otherUrl), "blocked", `start ${index + 1}`);
    assert.equal(await reach(page, driveUrl), start.drive, `start ${index + 1}`);
    await world.endSession();
    await waitFor(() => world.drivenStatus() !== undefined, 15_000, `start ${index + 1} to end`);
    assert.equal(world.drivenStatus(), 0);
    // Only the rules of the last start are kept; a start that took them from the folder left
    // the file as it was.
    const files = readdirSync(rulesFolder);
    assert.equal(files.length, 1, `start ${index + 1}`);
    const { ino, mtimeMs } = statSync(join(rulesFolder, files[0]));
    const file = { name: files[0], ino, mtimeMs };
    if (start.compiles) assert.notDeepEqual(file, kept, `start ${index + 1}`);
    else assert.deepEqual(file, kept, `start ${index + 1}`);
    kept = file;
  }
});
