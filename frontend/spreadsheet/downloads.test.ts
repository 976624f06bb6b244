import { expect, it } from "vitest";
import { toBase64 } from "./downloads";

it.each([0, 1, 2, 3, 0x8000, 0x8000 * 3 + 1])(
  "encodes %i bytes as the host decodes them",
  (size) => {
    const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 131) % 256);
    expect(toBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  },
);
