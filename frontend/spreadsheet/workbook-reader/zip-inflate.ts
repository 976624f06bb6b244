// The text of one part of a zip archive, inflated as it is read. A part never holds more than its
// bound in memory, nor is it inflated past the bound, whatever size its entry declares.
import { ReadRefusal } from "./read-refusal";
import { storedBytes, type ZipEntry } from "./zip-directory";

// Deflate shrinks at most about 1032 to 1, and an inflater may hand out all it makes of one
// input chunk at once: small input chunks keep what one step inflates to about 1 MiB, so a part
// that unpacks to hundreds of megabytes leaves little garbage behind at any time.
const INPUT_CHUNK = 1024;

/** The stored bytes in small chunks, each handed over only when the inflater asks for it. */
function inputChunks(
  stored: Uint8Array<ArrayBuffer>,
): ReadableStream<BufferSource> {
  let at = 0;
  return new ReadableStream<BufferSource>(
    {
      pull(controller) {
        if (at >= stored.length) {
          controller.close();
          return;
        }
        controller.enqueue(stored.subarray(at, at + INPUT_CHUNK));
        at += INPUT_CHUNK;
      },
    },
    { highWaterMark: 0 },
  );
}

async function* inflatedBytes(
  stored: Uint8Array<ArrayBuffer>,
): AsyncGenerator<Uint8Array> {
  const reader = inputChunks(stored)
    .pipeThrough(new DecompressionStream("deflate-raw"))
    .getReader();
  try {
    for (;;) {
      let step: ReadableStreamReadResult<Uint8Array>;
      try {
        step = await reader.read();
      } catch {
        throw ReadRefusal.notWorkbook(); // not deflate data, or cut short
      }
      if (step.done) return;
      yield step.value;
    }
  } finally {
    // Stopped early (a refusal, or the reader had what it wanted): nothing more is inflated.
    reader.cancel().catch(() => {});
  }
}

function* storedChunks(stored: Uint8Array<ArrayBuffer>): Generator<Uint8Array> {
  for (let at = 0; at < stored.length; at += INPUT_CHUNK) {
    yield stored.subarray(at, at + INPUT_CHUNK);
  }
}

/**
 * The part's text (UTF-8) in pieces, as it inflates. Refuses at once a part that declares more
 * than `bound` bytes, and stops and refuses one that inflates past it.
 */
export async function* partText(
  bytes: Uint8Array<ArrayBuffer>,
  entry: ZipEntry,
  bound: number,
): AsyncGenerator<string> {
  if (entry.declaredSize > bound) throw ReadRefusal.partTooLarge(bound);
  if (entry.method !== 0 && entry.method !== 8) throw ReadRefusal.notWorkbook();
  const stored = storedBytes(bytes, entry);
  const chunks =
    entry.method === 0 ? storedChunks(stored) : inflatedBytes(stored);
  const decoder = new TextDecoder();
  let total = 0;
  for await (const chunk of chunks) {
    total += chunk.length;
    if (total > bound) throw ReadRefusal.partTooLarge(bound);
    yield decoder.decode(chunk, { stream: true });
  }
  yield decoder.decode();
}
