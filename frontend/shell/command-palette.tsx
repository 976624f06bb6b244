import { CommandIcon } from "lucide-react";
import { lazy, Suspense, useEffect, useState } from "react";
import { Button } from "@/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/ui/tooltip";

// The dialog and its search load with the palette's first opening, not with the window.
const QuickActions = lazy(() =>
  import("./quick-actions").then(({ QuickActions }) => ({
    default: QuickActions,
  })),
);

/** Ctrl+Shift+P, or Command+Shift+P. */
function isPaletteChord(event: KeyboardEvent): boolean {
  return (
    event.key.toLowerCase() === "p" &&
    (event.ctrlKey || event.metaKey) &&
    event.shiftKey
  );
}

/** The palette's button and its chord; the quick actions open in a dialog. */
export function CommandPalette() {
  const [open, setOpen] = useState(false);
  const [wanted, setWanted] = useState(false);
  if (open && !wanted) setWanted(true);

  // On the document, so that the chord works wherever the focus is, in inputs and dialogs too.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteChord(event)) return;
      event.preventDefault();
      setOpen((wasOpen) => !wasOpen);
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, []);

  return (
    <>
      <Tooltip>
        <TooltipTrigger asChild>
          <Button
            variant="outline"
            size="icon"
            aria-label="Command Palette"
            onClick={() => setOpen(true)}
          >
            <CommandIcon className="size-4" />
          </Button>
        </TooltipTrigger>
        <TooltipContent>
          <kbd>Ctrl Shift P</kbd>
        </TooltipContent>
      </Tooltip>
      {wanted && (
        <Suspense fallback={null}>
          <QuickActions open={open} setOpen={setOpen} />
        </Suspense>
      )}
    </>
  );
}
