import { Slot } from "radix-ui";
import { createContext, useContext, useId, type ComponentProps } from "react";
import {
  Controller,
  FormProvider,
  useFormContext,
  useFormState,
  type ControllerProps,
  type FieldError,
  type FieldPath,
  type FieldValues,
} from "react-hook-form";
import { Label } from "./label";
import { mergeClassNames } from "./merge-class-names";

// The form-state context: takes the members of a `useForm` object.
export const Form = FormProvider;

const FormFieldContext = createContext<{ name: string } | null>(null);

export function FormField<
  TFieldValues extends FieldValues = FieldValues,
  TName extends FieldPath<TFieldValues> = FieldPath<TFieldValues>,
  TTransformedValues = TFieldValues,
>(props: ControllerProps<TFieldValues, TName, TTransformedValues>) {
  return (
    <FormFieldContext.Provider value={{ name: props.name }}>
      <Controller {...props} />
    </FormFieldContext.Provider>
  );
}

const FormItemContext = createContext<{ id: string } | null>(null);

export function FormItem({ className, ...props }: ComponentProps<"div">) {
  const id = useId();
  return (
    <FormItemContext.Provider value={{ id }}>
      <div
        data-slot="form-item"
        className={mergeClassNames("grid gap-2", className)}
        {...props}
      />
    </FormItemContext.Provider>
  );
}

function useEnclosingForm() {
  const form = useFormContext();
  // The library's context is null outside a provider although its type says otherwise.
  if (!(form as typeof form | null)) {
    throw new Error("useFormField must be used within a <Form>");
  }
  return form;
}

export interface FormFieldState {
  id: string;
  name: string | undefined;
  formItemId: string;
  formDescriptionId: string;
  formMessageId: string;
  invalid: boolean;
  isDirty: boolean;
  isTouched: boolean;
  isValidating: boolean;
  error?: FieldError;
}

/**
 * The identifiers and field state of the enclosing FormItem. A FormItem without a FormField
 * (a control the form does not bind) has no name and never an error.
 */
export function useFormField(): FormFieldState {
  const form = useEnclosingForm();
  const field = useContext(FormFieldContext);
  const item = useContext(FormItemContext);
  const name = field?.name;
  const formState = useFormState({
    control: form.control,
    name,
    disabled: name === undefined,
  });
  if (!item) {
    throw new Error("useFormField must be used within a <FormItem>");
  }
  const state =
    name === undefined
      ? {
          invalid: false,
          isDirty: false,
          isTouched: false,
          isValidating: false,
        }
      : form.getFieldState(name, formState);
  return {
    id: item.id,
    name,
    formItemId: `${item.id}-form-item`,
    formDescriptionId: `${item.id}-form-item-description`,
    formMessageId: `${item.id}-form-item-message`,
    ...state,
  };
}

export function FormLabel({
  className,
  ...props
}: ComponentProps<typeof Label>) {
  const { error, formItemId } = useFormField();
  return (
    <Label
      data-slot="form-label"
      data-error={!!error}
      className={mergeClassNames(
        "data-[error=true]:text-destructive",
        className,
      )}
      htmlFor={formItemId}
      {...props}
    />
  );
}

export function FormControl(props: ComponentProps<typeof Slot.Root>) {
  const { error, formItemId, formDescriptionId, formMessageId } =
    useFormField();
  return (
    <Slot.Root
      data-slot="form-control"
      id={formItemId}
      aria-describedby={
        error ? `${formDescriptionId} ${formMessageId}` : formDescriptionId
      }
      aria-invalid={!!error}
      {...props}
    />
  );
}

export function FormDescription({ className, ...props }: ComponentProps<"p">) {
  const { formDescriptionId } = useFormField();
  return (
    <p
      data-slot="form-description"
      id={formDescriptionId}
      className={mergeClassNames("text-sm text-muted-foreground", className)}
      {...props}
    />
  );
}

// Shows the field's error message, else the children; renders nothing when that is empty.
export function FormMessage({
  className,
  children,
  ...props
}: ComponentProps<"p">) {
  const { error, formMessageId } = useFormField();
  const body = error ? (error.message ?? "") : children;
  if (!body) return null;
  return (
    <p
      data-slot="form-message"
      id={formMessageId}
      className={mergeClassNames("text-sm text-destructive", className)}
      {...props}
    >
      {body}
    </p>
  );
}
