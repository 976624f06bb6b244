import { Tabs as TabsPrimitive } from "radix-ui";
import { useEffect, useRef, useState, type ComponentProps } from "react";
import { mergeClassNames } from "./merge-class-names";

// Only the active tab's content is mounted; a trigger activates on focus, and the arrow keys
// move the focus along the strip, wrapping at its ends.
export function Tabs({
  className,
  ...props
}: ComponentProps<typeof TabsPrimitive.Root>) {
  return (
    <TabsPrimitive.Root className={mergeClassNames(className)} {...props} />
  );
}

interface IndicatorBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

const noBox: IndicatorBox = { left: 0, top: 0, width: 0, height: 0 };

const sameBox = (a: IndicatorBox, b: IndicatorBox) =>
  a.left === b.left &&
  a.top === b.top &&
  a.width === b.width &&
  a.height === b.height;

// Keeps the box of the active trigger, relative to the wrapper, in step with the page: after
// mounting, on every window resize and on every change in the wrapper's subtree (a trigger's
// data-state among them). Without an active trigger the box stays where it is.
function useActiveTriggerBox() {
  const wrapperRef = useRef<HTMLDivElement>(null);
  const [box, setBox] = useState<IndicatorBox>(noBox);

  useEffect(() => {
    const wrapper = wrapperRef.current;
    if (!wrapper) return;
    let frame = 0;
    const measure = () => {
      const active = wrapper.querySelector('[data-state="active"]');
      if (!active) return;
      const trigger = active.getBoundingClientRect();
      const origin = wrapper.getBoundingClientRect();
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        const next = {
          left: trigger.left - origin.left,
          top: trigger.top - origin.top,
          width: trigger.width,
          height: trigger.height,
        };
        setBox((previous) => (sameBox(previous, next) ? previous : next));
      });
    };

    const timer = setTimeout(measure, 0);
    window.addEventListener("resize", measure);
    const observer = new MutationObserver(measure);
    observer.observe(wrapper, {
      attributes: true,
      childList: true,
      subtree: true,
    });
    return () => {
      clearTimeout(timer);
      window.removeEventListener("resize", measure);
      observer.disconnect();
      cancelAnimationFrame(frame);
    };
  }, []);

  return { wrapperRef, box };
}

export function TabsList({
  className,
  ...props
}: ComponentProps<typeof TabsPrimitive.List>) {
  const { wrapperRef, box } = useActiveTriggerBox();
  return (
    <div ref={wrapperRef} className="relative">
      <TabsPrimitive.List
        className={mergeClassNames(
          "flex w-fit items-center justify-center rounded-md bg-muted p-1 text-muted-foreground",
          className,
        )}
        {...props}
      />
      <div
        aria-hidden="true"
        className="pointer-events-none absolute rounded-md bg-background shadow-sm transition-all duration-300 ease-[cubic-bezier(.4,0,.2,1)]"
        style={box}
      />
    </div>
  );
}

export function TabsTrigger({
  className,
  ...props
}: ComponentProps<typeof TabsPrimitive.Trigger>) {
  return (
    <TabsPrimitive.Trigger
      className={mergeClassNames(
        "relative z-10 inline-flex items-center justify-center gap-1.5 rounded-sm px-3 py-1 text-sm font-medium whitespace-nowrap transition-colors focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50 data-[state=active]:text-foreground [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4",
        className,
      )}
      {...props}
    />
  );
}

export function TabsContent({
  className,
  ...props
}: ComponentProps<typeof TabsPrimitive.Content>) {
  return (
    <TabsPrimitive.Content
      className={mergeClassNames(
        "mt-2 focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none",
        className,
      )}
      {...props}
    />
  );
}
