import { format } from "date-fns";
import { CalendarIcon } from "lucide-react";
import { useState } from "react";
import { Button } from "@/ui/button";
import { Calendar } from "@/ui/calendar";
import { FormControl, FormItem, FormLabel, FormMessage } from "@/ui/form";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import { startOfLocalDay } from "./ledger-day";

/** How the transactions feature writes a day: 05 Mar 2025. */
export const formatDay = (day: Date) => format(day, "dd MMM yyyy");

const isDay = (value: Date | null | undefined): value is Date =>
  value instanceof Date && !Number.isNaN(value.getTime());

/**
 * The change handler of a form field for `DatePicker`: a day cleared in the calendar is held as
 * an invalid date, which the form's schema refuses. (The form would read an undefined value as
 * the field's default day instead.)
 */
export const dayFieldChange =
  (onChange: (value: Date) => void) => (day: Date | undefined) =>
    onChange(day ?? new Date(Number.NaN));

/**
 * One day of a form field, chosen in a calendar; choosing the chosen day again clears it.
 * Stands inside the field's render, whose message it shows.
 */
export function DatePicker({
  value,
  onChange,
  label = "",
  placeholder = "",
}: {
  value: Date | null | undefined;
  onChange: (day: Date | undefined) => void;
  label?: string;
  placeholder?: string;
}) {
  const [open, setOpen] = useState(false);
  return (
    <FormItem>
      {label && <FormLabel>{label}</FormLabel>}
      <Popover open={open} onOpenChange={setOpen} modal>
        <PopoverTrigger asChild>
          <FormControl>
            <Button
              variant="outline"
              className="w-full justify-between font-normal"
            >
              {isDay(value) ? (
                formatDay(value)
              ) : (
                <span className="text-muted-foreground">{placeholder}</span>
              )}
              <CalendarIcon className="opacity-50" />
            </Button>
          </FormControl>
        </PopoverTrigger>
        <PopoverContent className="w-auto p-0" align="center" sideOffset={4}>
          <Calendar
            mode="single"
            selected={isDay(value) ? value : undefined}
            onSelect={(day) => {
              onChange(day && startOfLocalDay(day));
              setOpen(false);
            }}
          />
        </PopoverContent>
      </Popover>
      <FormMessage />
    </FormItem>
  );
}
