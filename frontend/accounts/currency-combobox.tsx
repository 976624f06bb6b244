import { CheckIcon, ChevronsUpDownIcon } from "lucide-react";
import { useState, type Ref } from "react";
import { useResizeObserver } from "use-resize-observer";
import { Button } from "@/ui/button";
import {
  Command,
  CommandEmpty,
  CommandGroup,
  CommandInput,
  CommandItem,
  CommandList,
} from "@/ui/command";
import { FormControl } from "@/ui/form";
import { mergeClassNames } from "@/ui/merge-class-names";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import { currencyCodeList } from "./currency-code-list";

interface CurrencyComboboxProps {
  value: string;
  /** Called with the chosen code; the caller decides whether that validates. */
  onChoose: (code: string) => void;
  ref?: Ref<HTMLButtonElement>;
}

/** The currency field: a trigger showing the code, over a searchable list of every code. */
export function CurrencyCombobox({
  value,
  onChoose,
  ref,
}: CurrencyComboboxProps) {
  const [open, setOpen] = useState(false);
  const { ref: measured, width = 0 } = useResizeObserver<HTMLButtonElement>();
  // A stored code that is not in the list shows nothing at all, not even the placeholder.
  const shown = currencyCodeList.find((code) => code === value);

  return (
    <Popover open={open} onOpenChange={setOpen} modal>
      <PopoverTrigger asChild>
        <FormControl>
          <Button
            ref={(node) => {
              measured(node);
              if (typeof ref === "function") ref(node);
              else if (ref) ref.current = node;
            }}
            variant="outline"
            role="combobox"
            aria-expanded={open}
            className="w-full justify-between"
          >
            {value ? (
              shown
            ) : (
              <span className="text-muted-foreground">Select currency</span>
            )}
            <ChevronsUpDownIcon className="opacity-50" />
          </Button>
        </FormControl>
      </PopoverTrigger>
      <PopoverContent className="p-0" style={{ width: width + 24 }}>
        <Command>
          <CommandInput
            placeholder="Search currency..."
            showSearchIcon
            className="h-9"
          />
          <CommandList>
            <CommandEmpty>No currency found.</CommandEmpty>
            <CommandGroup>
              {currencyCodeList.map((code) => (
                <CommandItem
                  key={code}
                  value={code}
                  onSelect={() => {
                    onChoose(code);
                    setOpen(false);
                  }}
                >
                  {code}
                  <CheckIcon
                    className={mergeClassNames(
                      "ml-auto",
                      code === value ? "opacity-100" : "opacity-0",
                    )}
                  />
                </CommandItem>
              ))}
            </CommandGroup>
          </CommandList>
        </Command>
      </PopoverContent>
    </Popover>
  );
}
