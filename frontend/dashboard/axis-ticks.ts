// The labels of a chart's x axis, thinned before the chart draws. The charting library thins
// them itself, but it measures every candidate label in the page's layout, twice per chart (once
// before it knows the labels' font size): over hundreds of labels that is most of a chart's cost.
// Given only the labels that will show, it measures those alone and comes to the same result.

/** The width in pixels of a label's text. */
export type TextWidth = (text: string) => number;

/** Where along the axis the categories sit: bar charts centre them in equal bands. */
export type TickPlacement = "band" | "point";

/**
 * Which labels always stay: the last one ("end", the library's default for bars) or the first
 * and the last ("startEnd").
 */
export type TickKeeping = "end" | "startEnd";

/** The library's least gap in pixels between two labels. */
const minTickGap = 5;

function coordinates(
  count: number,
  start: number,
  end: number,
  placement: TickPlacement,
) {
  const length = end - start;
  if (placement === "band") {
    return Array.from(
      { length: count },
      (_, i) => start + ((i + 0.5) * length) / count,
    );
  }
  if (count === 1) return [start + length / 2];
  return Array.from(
    { length: count },
    (_, i) => start + (i * length) / (count - 1),
  );
}

/**
 * The labels the library shows on an axis from `start` to `end` pixels, in order: walking from
 * the kept end, each label that fits clear of the last one shown (by the least gap) is shown; a
 * kept first or last label is pushed inwards to fit.
 */
export function thinnedTicks<T extends string | number>(
  values: readonly T[],
  start: number,
  end: number,
  placement: TickPlacement,
  keeping: TickKeeping,
  width: TextWidth,
): T[] {
  const count = values.length;
  const at = coordinates(count, start, end, placement);
  const shown = new Set<number>();
  // Free room left between `from` and `to`; a shown label takes its side of it.
  let from = start;
  let to = end;
  const show = (
    i: number,
    inwards: "left" | "right" | null,
    fromEnd: boolean,
  ) => {
    const size = width(String(values[i]));
    let centre = at[i];
    if (inwards === "left") centre = Math.min(centre, end - size / 2);
    if (inwards === "right") centre = Math.max(centre, start + size / 2);
    if (centre < from || centre > to) return;
    if (centre - size / 2 < from || centre + size / 2 > to) return;
    shown.add(i);
    if (fromEnd) to = centre - size / 2 - minTickGap;
    else from = centre + size / 2 + minTickGap;
  };
  const last = count - 1;
  if (keeping === "end") {
    for (let i = last; i >= 0; i--) show(i, i === last ? "left" : null, true);
  } else {
    if (count > 0) show(last, "left", true);
    for (let i = 0; i < last; i++) show(i, i === 0 ? "right" : null, false);
  }
  return values.filter((_, i) => shown.has(i));
}

let context: CanvasRenderingContext2D | null | undefined;
const widthsByFont = new Map<string, Map<string, number>>();

/**
 * Label widths in the text style of `element` (its font size and letter spacing, as the library
 * reads them from its labels), in the page's font, which the library measures in; undefined
 * where the page cannot measure text (no canvas).
 */
export function labelTextWidth(element: Element): TextWidth | undefined {
  if (context === undefined) {
    context = document.createElement("canvas").getContext("2d") ?? null;
  }
  const canvas = context;
  if (!canvas) return undefined;
  const style = getComputedStyle(element);
  const font = `${style.fontSize} ${getComputedStyle(document.body).fontFamily}`;
  // "normal" reads as no spacing; any other value is in pixels, added after every character.
  const spacing = Number.parseFloat(style.letterSpacing) || 0;
  let widths = widthsByFont.get(`${font}|${spacing}`);
  if (!widths) {
    widths = new Map();
    widthsByFont.set(`${font}|${spacing}`, widths);
  }
  const known = widths;
  return (text) => {
    let found = known.get(text);
    if (found === undefined) {
      canvas.font = font;
      found = canvas.measureText(text).width + spacing * [...text].length;
      known.set(text, found);
    }
    return found;
  };
}
