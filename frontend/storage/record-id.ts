// Record identifiers for writes that make many of them at once (an import of a whole sheet).
// They are cuid2 identifiers, made as the cuid2 library makes them: a random letter, then the
// SHA3-512 hash of the time, a random salt, a counter and a fingerprint of this context, written
// in base 36. The library turns the hash into base 36 through a decimal big-number library, at
// some 100 µs an identifier, which 400,000 rows pay over a minute for; native big integers take a
// few microseconds, and the random numbers are drawn from the platform a pool at a time.
import { sha3_512 } from "@noble/hashes/sha3.js";

const LENGTH = 24;
const FINGERPRINT_LENGTH = 32;
/** The counter starts at a random place below this, as cuid2's does. */
const COUNTER_START_BOUND = 476_782_367;

const pool = new Uint32Array(256);
let drawn = pool.length;

/** A random number in [0, 1). */
function random(): number {
  if (drawn === pool.length) {
    crypto.getRandomValues(pool);
    drawn = 0;
  }
  return pool[drawn++] / 2 ** 32;
}

/** `length` random base-36 digits. */
function entropy(length: number): string {
  let digits = "";
  while (digits.length < length) {
    digits += Math.floor(random() * 36).toString(36);
  }
  return digits;
}

const encoder = new TextEncoder();

/** The hash of `input` in base 36, without its first digit (which leans to small values). */
function hash(input: string): string {
  let value = 0n;
  for (const byte of sha3_512(encoder.encode(input))) {
    value = (value << 8n) | BigInt(byte);
  }
  return value.toString(36).slice(1);
}

const fingerprint = hash(
  Object.keys(globalThis).toString() + entropy(FINGERPRINT_LENGTH),
).slice(0, FINGERPRINT_LENGTH);
let counter = Math.floor(random() * COUNTER_START_BOUND);

/** A new cuid2 identifier: 24 characters, a lower-case letter and then letters and digits. */
export function createRecordId(): string {
  const letter = String.fromCharCode(97 + Math.floor(random() * 26));
  const salt = entropy(LENGTH);
  const count = (counter++).toString(36);
  const time = Date.now().toString(36);
  return letter + hash(time + salt + count + fingerprint).slice(1, LENGTH);
}
