import type { ReactNode } from "react";
import {
  useFormContext,
  type FieldPath,
  type FieldPathValue,
} from "react-hook-form";
import {
  FormControl,
  FormField,
  FormItem,
  FormLabel,
  FormMessage,
} from "@/ui/form";
import { RadioGroup, RadioGroupItem } from "@/ui/radio-group";
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/ui/select";
import type { WidgetFormInput } from "./widget-form";

type FormPath = FieldPath<WidgetFormInput>;

/**
 * Sets a member of the widget form; after a failed save the form is checked again at every
 * change, as it is for the fields the user types into.
 */
export function useSetFormValue() {
  const form = useFormContext<WidgetFormInput>();
  return <P extends FormPath>(
    path: P,
    value: FieldPathValue<WidgetFormInput, P>,
  ) =>
    form.setValue(path, value, {
      shouldDirty: true,
      shouldValidate: form.formState.isSubmitted,
    });
}

/** A labelled select of one member of the form, with its message under it. */
export function SelectField({
  name,
  label,
  placeholder,
  options,
  disabled,
  className,
  onValueChange,
}: {
  name: FormPath;
  label: string;
  placeholder: string;
  options: readonly string[];
  disabled?: (option: string) => boolean;
  className?: string;
  /** Replaces the plain setting of the member. */
  onValueChange?: (value: string) => void;
}) {
  const { control } = useFormContext<WidgetFormInput>();
  return (
    <FormField
      control={control}
      name={name}
      render={({ field }) => (
        <FormItem className={className}>
          <FormLabel>{label}</FormLabel>
          <Select
            // Radix treats "" as no choice; an absent member shows the placeholder.
            value={typeof field.value === "string" ? field.value : ""}
            onValueChange={onValueChange ?? field.onChange}
          >
            <FormControl>
              <SelectTrigger ref={field.ref} className="w-full">
                <SelectValue placeholder={placeholder} />
              </SelectTrigger>
            </FormControl>
            <SelectContent>
              {options.map((option) => (
                <SelectItem
                  key={option}
                  value={option}
                  disabled={disabled?.(option)}
                >
                  {option}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

export interface RadioCardOption {
  value: string;
  label: string;
  icon: ReactNode;
}

/** Two or more choices drawn as bordered cards side by side; the chosen one has a wider ring. */
export function RadioCards({
  value,
  onValueChange,
  options,
}: {
  value: string | undefined;
  onValueChange: (value: string) => void;
  options: readonly RadioCardOption[];
}) {
  return (
    <RadioGroup
      value={value ?? ""}
      onValueChange={onValueChange}
      className="grid-cols-2 gap-2"
    >
      {options.map((option) => (
        <label
          key={option.value}
          className="flex cursor-pointer items-center gap-3 rounded-md p-3 text-sm ring-1 ring-border has-[[data-state=checked]]:ring-2 has-[[data-state=checked]]:ring-primary"
        >
          <RadioGroupItem value={option.value} />
          {option.icon}
          {option.label}
        </label>
      ))}
    </RadioGroup>
  );
}
