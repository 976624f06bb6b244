// A typed array that grows by half again whenever it is full: a long list of numbers kept at the
// typed array's few bytes each, for the cells and texts of a sheet that is read once.
type NumberArray = Uint8Array | Uint16Array | Uint32Array | Float64Array;

export class GrowingArray<T extends NumberArray> {
  length = 0;

  private items: T;

  constructor(private readonly make: (length: number) => T) {
    this.items = make(1024);
  }

  push(value: number): void {
    if (this.length === this.items.length) {
      const grown = this.make(Math.ceil(this.items.length * 1.5));
      grown.set(this.items);
      this.items = grown;
    }
    this.items[this.length] = value;
    this.length += 1;
  }

  at(index: number): number {
    return this.items[index];
  }
}

export const uint8 = (length: number) => new Uint8Array(length);
export const uint16 = (length: number) => new Uint16Array(length);
export const uint32 = (length: number) => new Uint32Array(length);
export const float64 = (length: number) => new Float64Array(length);
