import { format } from "date-fns";

// What the widget renderers draw, apart from drawing it: the palette, the heights and the
// formats of the figures. Figures carry no currency.

/** The title bar's height: 8 px padding above and below a 24 px line, and its 1 px border. */
export const widgetTitleBarHeight = 41;

/** The height a renderer is given inside a card whose content box is `cardHeight` high. */
export const widgetBodyHeight = (cardHeight: number) =>
  cardHeight - widgetTitleBarHeight;

/** The height of a bar or line chart: its body less 16 px of padding above and below. */
export const chartHeight = (bodyHeight: number) => bodyHeight - 32;

/** A card's value fills its body, never below 16 px. */
export const cardFontSize = (bodyHeight: number) =>
  Math.max(16, bodyHeight - 42);

/** Room kept free on either side of a card's value. */
export const cardFigureInset = 8;
/** The least size a card's value shrinks to in a narrow card; below it, the value is cut. */
export const cardFigureMinFontSize = 12;

/**
 * The font size of a card's value: `cardFontSize` of its body's height, made smaller when the
 * value would then be wider than its body. `widthPerPixel` is the value's width at a font size
 * of 1 px, and 0 (as `bodyWidth`) while not measured yet.
 */
export function cardFigureFontSize(
  bodyHeight: number,
  bodyWidth: number,
  widthPerPixel: number,
) {
  const tall = cardFontSize(bodyHeight);
  if (bodyWidth <= 0 || widthPerPixel <= 0) return tall;
  const wide = Math.floor((bodyWidth - 2 * cardFigureInset) / widthPerPixel);
  return Math.max(cardFigureMinFontSize, Math.min(tall, wide));
}

/**
 * A pie's legend takes at most half its body's height, so that a narrow pie keeps room for its
 * slices; the entries beyond it are cut off rather than drawn over the cards below.
 */
export const pieLegendMaxHeight = (bodyHeight: number) =>
  Math.max(0, Math.floor(bodyHeight / 2));

/** The colour of the i-th series (from 0) of a bar or line chart: --chart-1 … --chart-5 in turn. */
export const seriesColor = (index: number) => `var(--chart-${(index % 5) + 1})`;

/** The colour of the n-th slice (from 0) of a pie: from --chart-2 on, then round. */
export const sliceColor = (index: number) =>
  `var(--chart-${((index + 1) % 5) + 1})`;

const aggregateColumns = new Set(["Sum", "Average", "Min", "Max"]);
const dayFormat = "dd MMM yyyy";

// A day arrives as a date, or as its stored seconds since the epoch.
function pointInTime(value: unknown): Date | undefined {
  let date: Date | undefined;
  if (value instanceof Date) date = value;
  else if (typeof value === "number") date = new Date(value * 1000);
  else if (typeof value === "string") date = new Date(value);
  return date && !Number.isNaN(date.getTime()) ? date : undefined;
}

function formatDay(value: unknown): string {
  const date = pointInTime(value);
  return date ? format(date, dayFormat) : "--";
}

// Statements answer texts, numbers and nulls; nothing else has a text to show.
const asText = (value: unknown) =>
  typeof value === "string" || typeof value === "number" ? String(value) : "--";

/** A table cell, formatted by its column's name. */
export function formatTableCell(column: string, value: unknown): string {
  if (aggregateColumns.has(column)) return Number(value ?? 0).toFixed(2);
  if (column === "Day" || column === "Date") return formatDay(value);
  if (value === null || value === undefined || value === "" || value === 0) {
    return "--";
  }
  return asText(value);
}

/** What a card shows for its value: "--" for none, a date as a day, anything else as it is. */
export function formatCardValue(column: string, value: unknown): string {
  if (value === null || value === undefined) return "--";
  if (column === "Date") return formatDay(value);
  return asText(value);
}
