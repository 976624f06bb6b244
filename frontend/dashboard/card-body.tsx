import { cardFontSize, formatCardValue } from "./widget-display";

/** A card widget's one value, as large as its body allows. */
export function CardBody({
  column,
  row,
  height,
}: {
  column: string;
  row: { value: unknown } | null | undefined;
  height: number;
}) {
  return (
    <div
      className="flex h-full w-full items-center justify-center overflow-hidden"
      style={{ fontSize: cardFontSize(height) }}
    >
      {formatCardValue(column, row?.value)}
    </div>
  );
}
