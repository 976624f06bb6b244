import { AnimatePresence, LazyMotion, m, type Transition } from "motion/react";
import {
  Children,
  cloneElement,
  useId,
  useState,
  type ReactElement,
  type ReactNode,
} from "react";
import { mergeClassNames } from "@/ui/merge-class-names";

interface ItemProps {
  "data-id": string;
  "data-checked"?: "true" | "false";
  className?: string;
  children?: ReactNode;
  onClick?: () => void;
  onPointerEnter?: () => void;
  onPointerLeave?: () => void;
}

type Item = ReactElement<ItemProps>;

interface AnimatedBackgroundProps {
  children: Item | Item[];
  value?: string;
  defaultValue?: string;
  onValueChange?: (id: string | null) => void;
  /** Classes of the highlight box. */
  className?: string;
  transition?: Transition;
  enableHover?: boolean;
}

/**
 * Puts one highlight box behind the active child (the one whose `data-id` is active) and
 * animates that box from child to child: every child's box shares one layout identifier.
 * A press (or, with `enableHover`, the pointer) makes a child active at once; a new `value`
 * or `defaultValue` from the caller does too.
 */
export function AnimatedBackground({
  children,
  value = "",
  defaultValue,
  onValueChange,
  className,
  transition,
  enableHover = false,
}: AnimatedBackgroundProps) {
  const layoutId = `background-${useId()}`;
  const [activeId, setActiveId] = useState<string | null>(null);
  const [seen, setSeen] = useState<{ value?: string; defaultValue?: string }>(
    {},
  );

  // Follow the caller's values during render, so the box of the first render is there at once.
  if (seen.value !== value || seen.defaultValue !== defaultValue) {
    let next = activeId;
    if (seen.value !== value) next = value;
    if (defaultValue !== undefined && seen.defaultValue !== defaultValue) {
      next = defaultValue;
    }
    setSeen({ value, defaultValue });
    setActiveId(next);
  }

  const choose = (id: string | null) => {
    setActiveId(id);
    onValueChange?.(id);
  };

  const items = Children.map(children, (child, index) => {
    const id = child.props["data-id"];
    const handlers: Partial<ItemProps> = enableHover
      ? {
          onPointerEnter: () => choose(id),
          onPointerLeave: () => choose(null),
        }
      : { onClick: () => choose(id) };
    return cloneElement(child, {
      key: index,
      className: mergeClassNames("relative inline-flex", child.props.className),
      "data-checked": activeId === id ? "true" : "false",
      ...handlers,
      children: (
        <>
          <AnimatePresence initial={false}>
            {activeId === id && (
              <m.div
                layoutId={layoutId}
                className={mergeClassNames("absolute inset-0", className)}
                transition={transition}
                initial={{ opacity: defaultValue ? 1 : 0 }}
                animate={{ opacity: 1 }}
                exit={{ opacity: 0 }}
              />
            )}
          </AnimatePresence>
          {/* The child's own content, drawn above the box in a row like the child's own. */}
          <div className="z-10 flex items-center">{child.props.children}</div>
        </>
      ),
    });
  });
  return <LazyMotion features={loadFeatures}>{items}</LazyMotion>;
}

// Only the animation and layout features load, the highlight is never dragged; they load with
// the first highlight, not with the page's first modules.
const loadFeatures = () =>
  import("./motion-features").then((features) => features.domLayout);
