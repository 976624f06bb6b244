import { useState } from "react";
import type { Category } from "@/storage/schema";
import { mergeClassNames } from "@/ui/merge-class-names";
import { isReadableIcon } from "./icon-file";

const box =
  "flex size-8 shrink-0 items-center justify-center rounded-md border";

/**
 * A category's icon in a 32 px square, or the first letter of its name upper-cased. An icon,
 * SVG included, is only ever an image source, never markup in the page. An icon that cannot be
 * decoded, or that the web view cannot draw, shows the letter as well.
 */
export function CategoryIcon({
  category,
  className = "",
}: {
  category: Pick<Category, "name" | "icon">;
  className?: string;
}) {
  const [broken, setBroken] = useState<string>();
  const { icon } = category;
  if (icon && icon !== broken && isReadableIcon(icon)) {
    return (
      <img
        data-slot="category-icon"
        src={icon}
        alt=""
        onError={() => setBroken(icon)}
        className={mergeClassNames(box, "object-contain", className)}
      />
    );
  }
  const [first = ""] = category.name;
  return (
    <div
      data-slot="category-icon"
      aria-hidden="true"
      className={mergeClassNames(box, className)}
    >
      {first.toUpperCase()}
    </div>
  );
}
