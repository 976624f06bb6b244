import assert from "node:assert/strict";
import { createWorld, test, withTimeout } from "../support/harness.mjs";

test("the main window opens as configured and closing it ends the program with status 0", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const program = world.launch();

  const window = JSON.parse(await world.probe("describe", program.child.pid));
  assert.deepEqual(window, { title: "pirm", width: 800, height: 600, icons: [[32, 32]] });

  await world.probe("close", program.child.pid);
  const ended = await withTimeout(program.exited, 15_000, "the program to end after its window closed");
  assert.deepEqual(ended, { code: 0, signal: null });
  assert.equal(program.stderr, "");
  assert.equal(program.stdout, "");
});

test("without a display the program reports the failure and ends with status 101", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  delete world.env.DISPLAY;
  const program = world.launch();

  const ended = await withTimeout(program.exited, 15_000, "the program to give up");
  assert.deepEqual(ended, { code: 101, signal: null });
  assert.match(program.stderr, /^error while running pirm: .*display/m);
});
