import { CommandIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { CategoryDialogStore } from "@/categories/category-dialog-store";
import { TransactionDialogStore } from "@/transactions/transaction-dialog-store";
import { Button } from "@/ui/button";
import {
  CommandDialog,
  CommandEmpty,
  CommandGroup,
  CommandInput,
  CommandItem,
  CommandList,
} from "@/ui/command";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/ui/tooltip";
import { useTheme } from "./theme";
import { toTitleCase } from "./title-case";

/** Ctrl+Shift+P, or Command+Shift+P. */
function isPaletteChord(event: KeyboardEvent): boolean {
  return (
    event.key.toLowerCase() === "p" &&
    (event.ctrlKey || event.metaKey) &&
    event.shiftKey
  );
}

/**
 * The quick actions: adding a transaction or a category and switching the theme. The "Add"
 * actions only set the dialogs' stores; outside the account pages, where neither dialog is
 * mounted, the request waits there until an account page shows.
 */
export function CommandPalette() {
  const [open, setOpen] = useState(false);
  const { theme, toggleTheme } = useTheme();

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

  const actions: [string, () => void][] = [
    [
      "Add Transaction",
      () => {
        const { setOpen, setTransaction } = TransactionDialogStore.getState();
        setOpen(true);
        setTransaction(undefined);
      },
    ],
    [
      "Add Category",
      () => {
        const { setOpen, setCategory } = CategoryDialogStore.getState();
        setOpen(true);
        setCategory(undefined);
      },
    ],
    [`Switch Theme (Current Theme: ${toTitleCase(theme)})`, toggleTheme],
  ];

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
      <CommandDialog open={open} onOpenChange={setOpen}>
        <CommandInput placeholder="Type a command or search" showSearchIcon />
        <CommandList>
          <CommandEmpty>No results found</CommandEmpty>
          <CommandGroup heading="Quick Actions">
            {actions.map(([text, act]) => (
              <CommandItem
                key={text}
                onSelect={() => {
                  act();
                  setOpen(false);
                }}
              >
                {text}
              </CommandItem>
            ))}
          </CommandGroup>
        </CommandList>
      </CommandDialog>
    </>
  );
}
