import type { ComponentProps } from "react";
import { mergeClassNames } from "./merge-class-names";

/**
 * A text kept to one line of the width its box gives it, cut with an ellipsis when longer; the
 * whole text is its title. Inside a flex row it may shrink below its text's width.
 */
export function TruncatedText({
  text,
  className,
  ...props
}: Omit<ComponentProps<"span">, "children" | "title"> & { text: string }) {
  return (
    <span
      data-slot="truncated-text"
      title={text}
      className={mergeClassNames("min-w-0 truncate", className)}
      {...props}
    >
      {text}
    </span>
  );
}
