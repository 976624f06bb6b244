import { XIcon } from "lucide-react";
import { useState } from "react";
import type { UseFormReturn } from "react-hook-form";
import { Button } from "@/ui/button";
import {
  FormControl,
  FormField,
  FormItem,
  FormLabel,
  FormMessage,
} from "@/ui/form";
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/ui/select";
import type { ColumnOption } from "./import-cells";
import type {
  ColumnMapping,
  ColumnMappingInput,
  MappingField,
} from "./mapping-fields";

interface ColumnSelectFieldProps {
  form: UseFormReturn<ColumnMappingInput, unknown, ColumnMapping>;
  name: MappingField;
  options: readonly ColumnOption[];
  label: string;
  optional?: boolean;
}

/**
 * Chooses the sheet column of one transaction field; an optional field can be cleared. A closed
 * select holds only the chosen column's item, which its value shows: a sheet may offer thousands
 * of header cells, and eight selects holding them all would keep the page busy for minutes.
 */
export function ColumnSelectField({
  form,
  name,
  options,
  label,
  optional = false,
}: ColumnSelectFieldProps) {
  const [open, setOpen] = useState(false);
  return (
    <FormField
      control={form.control}
      name={name}
      render={({ field }) => (
        <FormItem>
          <FormLabel>
            {label}
            {!optional && <span className="text-red-500">*</span>}
          </FormLabel>
          <div className="flex items-center gap-2">
            <Select
              value={field.value}
              onValueChange={field.onChange}
              open={open}
              onOpenChange={setOpen}
            >
              <FormControl>
                <SelectTrigger ref={field.ref} className="w-full">
                  <SelectValue placeholder="Select a column" />
                </SelectTrigger>
              </FormControl>
              <SelectContent>
                {(open
                  ? options
                  : options.filter(
                      (option) => String(option.column) === field.value,
                    )
                ).map((option) => (
                  <SelectItem
                    key={option.address}
                    value={String(option.column)}
                  >
                    {`${option.value} (${option.address})`}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            {optional && (
              <Button
                type="button"
                variant="ghost"
                size="icon"
                aria-label={`Clear ${label}`}
                disabled={!field.value}
                onClick={() => field.onChange("")}
              >
                <XIcon />
              </Button>
            )}
          </div>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}
