// A long list of texts, kept compactly: the texts joined into strings of about a megabyte, and
// where each text ends in its string in a typed array. A workbook's shared strings can number
// tens of millions: kept as strings of their own, short ones took some 160 bytes each (measured),
// here 4 bytes more than their characters.
import { GrowingArray, uint32 } from "./growing-array";

const CHUNK_LENGTH = 1 << 20;

export class TextTable {
  private readonly chunks: string[] = [];
  /** The index of the first text of each chunk. */
  private readonly firsts: number[] = [];
  private pending: string[] = [];
  private pendingLength = 0;
  /** Where each text ends in its chunk; it starts where the one before it ends, or at 0. */
  private readonly ends = new GrowingArray(uint32);

  get length(): number {
    return this.ends.length;
  }

  push(text: string): void {
    if (this.pendingLength + text.length > CHUNK_LENGTH) this.seal();
    if (this.pending.length === 0) this.firsts.push(this.ends.length);
    this.pending.push(text);
    this.pendingLength += text.length;
    this.ends.push(this.pendingLength);
  }

  /** The text at `index`, or undefined past the end. */
  get(index: number): string | undefined {
    if (!(index >= 0 && index < this.ends.length)) return undefined;
    const at = Math.floor(index);
    this.seal();
    const chunk = this.chunkOf(at);
    const start = at === this.firsts[chunk] ? 0 : this.ends.at(at - 1);
    return this.chunks[chunk].slice(start, this.ends.at(at));
  }

  /** The chunk that holds the text at `index`: the last one whose first text is not after it. */
  private chunkOf(index: number): number {
    let low = 0;
    let high = this.firsts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.firsts[middle] <= index) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  /** Joins the texts pushed since the last chunk into a chunk of their own. */
  private seal(): void {
    if (this.pending.length === 0) return;
    this.chunks.push(this.pending.join(""));
    this.pending = [];
    this.pendingLength = 0;
  }
}
