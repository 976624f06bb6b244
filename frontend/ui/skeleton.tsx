import type { ComponentProps } from "react";
import { mergeClassNames } from "./merge-class-names";

export function Skeleton({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      data-slot="skeleton"
      className={mergeClassNames(
        "bg-accent animate-pulse rounded-md",
        className,
      )}
      {...props}
    />
  );
}
