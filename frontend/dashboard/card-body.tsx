import { useLayoutEffect, useRef, useState } from "react";
import { useResizeObserver } from "use-resize-observer";
import { cardFigureFontSize, formatCardValue } from "./widget-display";

/**
 * A card widget's one value on one line, as large as its body's height allows, shrunk to fit
 * the body's width when it would be wider; past the least size it is cut with an ellipsis.
 */
export function CardBody({
  column,
  row,
  height,
}: {
  column: string;
  row: { value: unknown } | null | undefined;
  height: number;
}) {
  const text = formatCardValue(column, row?.value);
  const { ref, width = 0 } = useResizeObserver<HTMLDivElement>();
  const figure = useRef<HTMLSpanElement>(null);
  // The figure's width at a font size of 1 px: its width grows in step with its size.
  const [widthPerPixel, setWidthPerPixel] = useState(0);
  useLayoutEffect(() => {
    const span = figure.current;
    if (!span) return;
    const size = Number.parseFloat(span.style.fontSize);
    // The whole text's width, also when the value is cut at the least size.
    setWidthPerPixel(size > 0 ? span.scrollWidth / size : 0);
  }, [text, width]);

  return (
    <div
      ref={ref}
      className="flex h-full w-full items-center justify-center overflow-hidden"
    >
      <span
        ref={figure}
        className="max-w-full truncate"
        style={{
          fontSize: cardFigureFontSize(height, width, widthPerPixel),
        }}
      >
        {text}
      </span>
    </div>
  );
}
