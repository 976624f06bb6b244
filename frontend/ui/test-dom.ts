// Imported by the kit's tests: unmounts after each test and adds the layout APIs that the
// primitives call and jsdom does not have.
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

afterEach(cleanup);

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
