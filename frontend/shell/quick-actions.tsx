import { CategoryDialogStore } from "@/categories/category-dialog-store";
import { TransactionDialogStore } from "@/transactions/transaction-dialog-store";
import {
  CommandDialog,
  CommandEmpty,
  CommandGroup,
  CommandInput,
  CommandItem,
  CommandList,
} from "@/ui/command";
import { useTheme } from "./theme";
import { toTitleCase } from "./title-case";

interface QuickActionsProps {
  open: boolean;
  setOpen: (open: boolean) => void;
}

/**
 * The palette's dialog: adding a transaction or a category and switching the theme. The "Add"
 * actions only set the dialogs' stores; outside the account pages, where neither dialog is
 * mounted, the request waits there until an account page shows.
 */
export function QuickActions({ open, setOpen }: QuickActionsProps) {
  const { theme, toggleTheme } = useTheme();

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
  );
}
