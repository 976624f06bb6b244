import {
  Children,
  cloneElement,
  useCallback,
  useLayoutEffect,
  useRef,
  useState,
  type ReactElement,
  type ReactNode,
} from "react";
import { mergeClassNames } from "@/ui/merge-class-names";
import { fadeTiming, moveTiming, whenFinished, type Timing } from "@/ui/motion";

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
  /** Timing of the box's moves and fades; by default a move takes 450 ms and a fade 300 ms. */
  transition?: Timing;
  enableHover?: boolean;
}

/** What the boxes of one `AnimatedBackground` share across renders. */
class Highlight {
  /** Where the active box was drawn when it went, for the next box to move from. */
  private lastPlace: DOMRect | null = null;
  /** Whether the first render is over: a box of the first render shows at once. */
  settled = false;

  settle() {
    this.settled = true;
  }

  left(place: DOMRect) {
    this.lastPlace = place;
  }

  /** The place the last box left, once: a later box has nothing to move from. */
  takeLastPlace() {
    const place = this.lastPlace;
    this.lastPlace = null;
    return place;
  }
}

/**
 * Puts one highlight box behind the active child (the one whose `data-id` is active) and
 * animates that box from child to child: the new child's box starts at the old one's place and
 * size. A press (or, with `enableHover`, the pointer) makes a child active at once; a new
 * `value` or `defaultValue` from the caller does too.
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
  const [highlight] = useState(() => new Highlight());
  const [activeId, setActiveId] = useState<string | null>(null);
  // The child active before the active one: its box fades out when no child is active now.
  const [fadingId, setFadingId] = useState<string | null>(null);
  const [seen, setSeen] = useState<{ value?: string; defaultValue?: string }>(
    {},
  );

  const activate = (id: string | null) => {
    setFadingId(activeId);
    setActiveId(id);
  };

  // Follow the caller's values during render, so the box of the first render is there at once.
  if (seen.value !== value || seen.defaultValue !== defaultValue) {
    let next = activeId;
    if (seen.value !== value) next = value;
    if (defaultValue !== undefined && seen.defaultValue !== defaultValue) {
      next = defaultValue;
    }
    setSeen({ value, defaultValue });
    if (next !== activeId) activate(next);
  }

  useLayoutEffect(() => highlight.settle(), [highlight]);

  const faded = useCallback(() => setFadingId(null), []);

  const choose = (id: string | null) => {
    activate(id);
    onValueChange?.(id);
  };

  const anyActive = Children.toArray(children).some(
    (child) => (child as Item).props["data-id"] === activeId,
  );
  const items = Children.map(children, (child, index) => {
    const id = child.props["data-id"];
    const handlers: Partial<ItemProps> = enableHover
      ? {
          onPointerEnter: () => choose(id),
          onPointerLeave: () => choose(null),
        }
      : { onClick: () => choose(id) };
    const fading = !anyActive && fadingId === id;
    return cloneElement(child, {
      key: index,
      className: mergeClassNames("relative inline-flex", child.props.className),
      "data-checked": activeId === id ? "true" : "false",
      ...handlers,
      children: (
        <>
          {(activeId === id || fading) && (
            <HighlightBox
              className={className}
              highlight={highlight}
              fadeInFrom={defaultValue ? 1 : 0}
              fading={fading}
              onFaded={faded}
              transition={transition}
            />
          )}
          {/* The child's own content, drawn above the box in a row like the child's own. */}
          <div className="z-10 flex items-center">{child.props.children}</div>
        </>
      ),
    });
  });
  return items;
}

/**
 * The box of one child. It moves in from the place of the box that went before it, or fades in
 * where there was none; once `fading`, it fades out and then reports `onFaded`.
 */
function HighlightBox({
  className,
  highlight,
  fadeInFrom,
  fading,
  onFaded,
  transition,
}: {
  className?: string;
  highlight: Highlight;
  fadeInFrom: number;
  fading: boolean;
  onFaded: () => void;
  transition?: Timing;
}) {
  const box = useRef<HTMLDivElement>(null);
  const animation = useRef<Animation>(undefined);
  const active = useRef(true);

  useLayoutEffect(() => {
    const element = box.current!;
    const from = highlight.takeLastPlace();
    if (from) {
      const to = element.getBoundingClientRect();
      animation.current = element.animate(
        [
          {
            transform: `translate(${from.left - to.left}px, ${from.top - to.top}px)`,
            width: `${from.width}px`,
            height: `${from.height}px`,
          },
          {
            transform: "none",
            width: `${to.width}px`,
            height: `${to.height}px`,
          },
        ],
        transition ?? moveTiming,
      );
    } else if (highlight.settled && fadeInFrom < 1) {
      animation.current = element.animate(
        [{ opacity: fadeInFrom }, { opacity: 1 }],
        transition ?? fadeTiming,
      );
    }
    return () => {
      if (active.current) highlight.left(element.getBoundingClientRect());
    };
    // Each box plays its entrance once, when it is put in.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useLayoutEffect(() => {
    active.current = !fading;
    if (!fading) return;
    const element = box.current!;
    // Out from the opacity drawn now, which a fade-in may not have finished.
    const from = getComputedStyle(element).opacity;
    animation.current?.cancel();
    const out = element.animate([{ opacity: from }, { opacity: 0 }], {
      ...(transition ?? fadeTiming),
      fill: "forwards",
    });
    animation.current = out;
    whenFinished(out, onFaded);
    return () => out.cancel();
  }, [fading, onFaded, transition]);

  return (
    <div ref={box} className={mergeClassNames("absolute inset-0", className)} />
  );
}
