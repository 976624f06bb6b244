// Compares the host's URL parser with Node's URL (an implementation of the WHATWG URL Standard)
// on every text of a corpus. Usage: node deep_link_url_differential.mjs <href tool> <corpus.json>
// Texts where Node's parser is known to depart from the Standard carry the Standard's answer.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";

const [tool, corpusPath] = process.argv.slice(2);
const corpus = JSON.parse(readFileSync(corpusPath, "utf8"));
const divergences = new Map(corpus.node_divergences.map((d) => [d.input, d.href]));
const inputs = [...corpus.texts, ...divergences.keys()];
const ours = JSON.parse(execFileSync(tool, { input: JSON.stringify(inputs) }).toString("utf8"));

function node(input) {
  if (divergences.has(input)) return { href: divergences.get(input), protocol: "pirm:" };
  try {
    const url = new URL(input);
    return { href: url.href, protocol: url.protocol };
  } catch {
    return { error: true };
  }
}

const failures = [];
inputs.forEach((input, i) => {
  const expected = node(input);
  const mine = ours[i];
  const refusedAsSpecial = mine.error?.match(/special scheme (\S+)/);
  if (refusedAsSpecial) {
    // Special schemes are refused by design; the scheme must still be the one Node reads.
    if (!expected.error && expected.protocol !== `${refusedAsSpecial[1]}:`)
      failures.push({ input, expected, host: mine });
    return;
  }
  if (expected.error ? !mine.error : mine.href !== expected.href) failures.push({ input, expected, host: mine });
});

if (ours.length !== inputs.length) failures.push({ count: { corpus: inputs.length, host: ours.length } });
for (const f of failures) console.error(JSON.stringify(f));
console.log(`${inputs.length - failures.length} of ${inputs.length} texts parse as expected`);
process.exit(failures.length ? 1 : 0);
