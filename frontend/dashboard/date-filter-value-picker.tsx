import { format } from "date-fns";
import { CalendarIcon } from "lucide-react";
import { Button } from "@/ui/button";
import { Calendar } from "@/ui/calendar";
import { Input } from "@/ui/input";
import { Label } from "@/ui/label";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import { RadioGroup, RadioGroupItem } from "@/ui/radio-group";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/ui/tabs";
import { dateFilterValues } from "./widget.type";

const isName = (value: unknown): value is string =>
  (dateFilterValues as readonly unknown[]).includes(value);

/** The day a fixed value names, when it is a valid point in time. */
function fixedDay(value: unknown): Date | undefined {
  if (isName(value) || typeof value === "number") return undefined;
  if (!(value instanceof Date) && (typeof value !== "string" || value === ""))
    return undefined;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? undefined : date;
}

/** What the trigger says for a value; nothing for an empty one. */
export function dateFilterLabel(value: unknown): string {
  if (value === undefined || value === null || value === "") return "";
  if (isName(value)) return value;
  if (typeof value === "number") return `${value} day(s) ago`;
  const day = fixedDay(value);
  return day ? format(day, "PPP") : "";
}

// The pop-over opens on the tab that holds the current value.
function tabOf(value: unknown) {
  if (typeof value === "number") return "days-ago";
  if (fixedDay(value)) return "fixed";
  return "relative";
}

/**
 * The value of a "Date" filter: a name of `dateFilterValues`, a number of days ago, or a fixed
 * day, stored as that day's local midnight in ISO 8601 (UTC) text.
 */
export function DateFilterValuePicker({
  value,
  onChange,
}: {
  value: unknown;
  onChange: (value: unknown) => void;
}) {
  const label = dateFilterLabel(value);
  const day = fixedDay(value);
  return (
    <Popover modal>
      <PopoverTrigger asChild>
        <Button
          variant="outline"
          className="min-w-0 flex-1 justify-between font-normal"
        >
          {label ? (
            <span className="truncate">{label}</span>
          ) : (
            <span className="text-muted-foreground">Select a date</span>
          )}
          <CalendarIcon />
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-80 bg-card">
        <Tabs defaultValue={tabOf(value)}>
          <TabsList className="grid w-full grid-cols-3">
            <TabsTrigger value="relative">Relative</TabsTrigger>
            <TabsTrigger value="days-ago">Days Ago</TabsTrigger>
            <TabsTrigger value="fixed">Fixed Date</TabsTrigger>
          </TabsList>
          <TabsContent value="relative">
            <RadioGroup
              value={typeof value === "string" ? value : ""}
              onValueChange={onChange}
            >
              {dateFilterValues.map((name) => (
                <div key={name} className="flex items-center gap-2">
                  <RadioGroupItem value={name} id={`date-value-${name}`} />
                  <Label htmlFor={`date-value-${name}`}>{name}</Label>
                </div>
              ))}
            </RadioGroup>
          </TabsContent>
          <TabsContent value="days-ago">
            <div className="flex items-center gap-2 text-sm">
              <Input
                type="number"
                aria-label="Days ago"
                className="w-16"
                value={typeof value === "number" ? value : ""}
                onChange={(event) =>
                  onChange(
                    event.target.value === "" ? "" : event.target.valueAsNumber,
                  )
                }
              />
              days ago
            </div>
          </TabsContent>
          <TabsContent value="fixed">
            <Calendar
              mode="single"
              selected={day}
              defaultMonth={day}
              onSelect={(chosen) => {
                if (!chosen) {
                  onChange("");
                  return;
                }
                const midnight = new Date(chosen);
                midnight.setHours(0, 0, 0, 0);
                onChange(midnight.toISOString());
              }}
            />
          </TabsContent>
        </Tabs>
      </PopoverContent>
    </Popover>
  );
}
