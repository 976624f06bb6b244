import { Command as CommandPrimitive } from "cmdk";
import { useMemo, useRef, useState, type ComponentProps } from "react";
import { Command, CommandEmpty, CommandItem, CommandList } from "@/ui/command";
import { Input } from "@/ui/input";
import { Skeleton } from "@/ui/skeleton";
import { rankByFuzzyScore } from "./suggestion-order";

export type AutoCompleteProps = Omit<
  ComponentProps<"input">,
  "value" | "onChange" | "placeholder" | "disabled"
> & {
  options: readonly string[];
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  emptyMessage?: string;
  isLoading?: boolean;
};

/**
 * A text input with a list of suggestions under it while it has the focus, ranked by the
 * command list's fuzzy score. Arrow keys move the highlight, which goes back to the first
 * suggestion whenever the text changes or the highlighted one is gone; Enter or a click picks
 * it. The command list takes Enter, so it never submits a surrounding form. Further input properties (the form's id and aria attributes) go to the input.
 */
export function AutoComplete({
  options,
  value,
  onChange,
  placeholder,
  disabled,
  emptyMessage = "",
  isLoading = false,
  onKeyDown,
  ...inputProps
}: AutoCompleteProps) {
  const input = useRef<HTMLInputElement>(null);
  const [open, setOpen] = useState(false);
  // The option highlighted, and the text it was highlighted for.
  const [highlight, setHighlight] = useState({ text: value, option: "" });
  const shown = useMemo(
    () => rankByFuzzyScore(options, value),
    [options, value],
  );
  const highlighted =
    highlight.text === value && shown.includes(highlight.option)
      ? highlight.option
      : (shown[0] ?? "");

  const pick = (option: string) => {
    onChange(option);
    // The panel closes with the focus, once the pick has been rendered.
    setTimeout(() => input.current?.blur(), 0);
  };

  const hasContent = isLoading || shown.length > 0 || emptyMessage !== "";
  return (
    <Command
      data-slot="auto-complete"
      shouldFilter={false}
      value={highlighted}
      onValueChange={(option) => setHighlight({ text: value, option })}
      // Only a frame for the input and its list: the input draws in the colours of the other
      // inputs around it, not in the command menu's popover colours.
      className="overflow-visible bg-transparent text-inherit"
    >
      <Input
        {...inputProps}
        ref={input}
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={open && hasContent}
        autoComplete="off"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onFocus={() => setOpen(true)}
        onBlur={() => setOpen(false)}
        onKeyDown={(event) => {
          onKeyDown?.(event);
          if (event.key === "Escape") input.current?.blur();
          else setOpen(true);
        }}
        placeholder={placeholder}
        disabled={disabled}
      />
      <div className="relative">
        {open && hasContent && (
          <div className="absolute top-1 z-50 w-full rounded-md border bg-popover text-popover-foreground shadow-md">
            <CommandList className="p-1">
              {isLoading ? (
                <CommandPrimitive.Loading>
                  <Skeleton className="h-8 w-full" />
                </CommandPrimitive.Loading>
              ) : (
                shown.map((option) => (
                  <CommandItem
                    key={option}
                    value={option}
                    // Keeps the focus in the input until the pick is done.
                    onMouseDown={(event) => event.preventDefault()}
                    onSelect={() => pick(option)}
                  >
                    {option}
                  </CommandItem>
                ))
              )}
              {!isLoading && emptyMessage !== "" && (
                <CommandEmpty>{emptyMessage}</CommandEmpty>
              )}
            </CommandList>
          </div>
        )}
      </div>
    </Command>
  );
}
