import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { mergeClassNames } from "./merge-class-names";
import { whenFinished } from "./motion";

const timing: KeyframeAnimationOptions = {
  duration: 300,
  easing: "ease-in-out",
};

/**
 * Shows its children while `open`. Opening grows the section from no height to its content's;
 * closing shrinks it to no height, drawing the children as they were last shown, and then takes
 * them out. The section shows as it is on its first render.
 */
export function ExpandingSection({
  open,
  className,
  children,
}: {
  open: boolean;
  className?: string;
  children: ReactNode;
}) {
  const section = useRef<HTMLDivElement>(null);
  const animation = useRef<Animation>(undefined);
  const firstRender = useRef(true);
  const [wasOpen, setWasOpen] = useState(open);
  const [closing, setClosing] = useState(false);
  const [lastShown, setLastShown] = useState<ReactNode>(null);
  if (wasOpen !== open) {
    setWasOpen(open);
    setClosing(!open);
  }
  if (open && lastShown !== children) setLastShown(children);

  useLayoutEffect(() => {
    if (firstRender.current) {
      firstRender.current = false;
      return;
    }
    const element = section.current!;
    // A section that appears grows from no height; one already moving goes on from where it is.
    const running = animation.current;
    const from = running || !open ? getComputedStyle(element).height : "0px";
    running?.cancel();
    const to = open ? `${element.scrollHeight}px` : "0px";
    const played = element.animate([{ height: from }, { height: to }], {
      ...timing,
      fill: open ? "none" : "forwards",
    });
    animation.current = played;
    whenFinished(played, () => {
      animation.current = undefined;
      if (!open) setClosing(false);
    });
  }, [open]);

  if (!open && !closing) return null;
  return (
    <div
      ref={section}
      className={mergeClassNames("overflow-hidden", className)}
    >
      {open ? children : lastShown}
    </div>
  );
}
