// Imported by the kit's tests: unmounts after each test and adds the layout APIs that the
// primitives call and jsdom does not have.
import { cleanup } from "@testing-library/react";
import { afterAll, afterEach } from "vitest";

afterEach(cleanup);

// A closed toast takes itself out of the list on a 200 ms timer of the toast library. Let that
// timer run before the file's document is torn down, or it updates React after `window` is gone.
const TOAST_REMOVAL_MS = 200;
afterAll(
  () =>
    new Promise<void>((resolve) => setTimeout(resolve, TOAST_REMOVAL_MS + 50)),
);

class InertResizeObserver implements ResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
globalThis.ResizeObserver ??= InertResizeObserver;
const inert: Partial<Element> = {
  scrollIntoView: () => {},
  hasPointerCapture: () => false,
  releasePointerCapture: () => {},
};
for (const [name, fn] of Object.entries(inert)) {
  if (!(name in Element.prototype)) {
    Object.defineProperty(Element.prototype, name, { value: fn });
  }
}

// jsdom plays no animations: each one has ended as soon as it starts. Tests may spy on it.
function endedAnimation() {
  return {
    finished: Promise.resolve(),
    cancel: () => {},
  } as unknown as Animation;
}
if (!("animate" in Element.prototype)) {
  Object.defineProperty(Element.prototype, "animate", {
    value: endedAnimation,
    writable: true,
    configurable: true,
  });
}
