import { zodResolver } from "@hookform/resolvers/zod";
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { useForm, type UseFormReturn } from "react-hook-form";
import { describe, expect, it, vi } from "vitest";
import { z } from "@/ui/validation";
import "./test-dom";
import { Button } from "./button";
import {
  Form,
  FormControl,
  FormDescription,
  FormField,
  FormItem,
  FormLabel,
  FormMessage,
} from "./form";
import { Input } from "./input";

const schema = z.object({
  name: z.string().check(z.minLength(1, "Name is required")),
  note: z.string().check(z.minLength(1, "Note is required")),
});
type Values = z.infer<typeof schema>;

function NameForm({
  description = true,
  message,
  expose,
  unboundItem,
}: {
  description?: boolean;
  message?: ReactNode;
  expose?: (form: UseFormReturn<Values>) => void;
  unboundItem?: ReactNode;
}) {
  const form = useForm<Values>({
    resolver: zodResolver(schema),
    defaultValues: { name: "", note: "" },
  });
  expose?.(form);
  return (
    <Form {...form}>
      <form onSubmit={(e) => void form.handleSubmit(() => {})(e)}>
        <FormField
          control={form.control}
          name="name"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Name</FormLabel>
              <FormControl>
                <Input {...field} />
              </FormControl>
              {description && <FormDescription>Shown in lists</FormDescription>}
              <FormMessage>{message}</FormMessage>
            </FormItem>
          )}
        />
        <FormField
          control={form.control}
          name="note"
          render={({ field }) => (
            <FormItem>
              <FormLabel>Note</FormLabel>
              <FormControl>
                <Input {...field} />
              </FormControl>
            </FormItem>
          )}
        />
        {unboundItem}
        <Button>Save</Button>
      </form>
    </Form>
  );
}

const nameInput = () => screen.getByLabelText("Name");
const messageOf = (item: HTMLElement) =>
  item
    .closest('[data-slot="form-item"]')
    ?.querySelector('[data-slot="form-message"]');

describe("form wiring", () => {
  it.each([true, false])(
    "a control without error is described by the description id alone (description shown: %s)",
    (description) => {
      render(<NameForm description={description} />);
      const input = nameInput();
      const id = input.id;
      expect(id).toMatch(/-form-item$/);
      expect(input.getAttribute("aria-describedby")).toBe(`${id}-description`);
      expect(input.getAttribute("aria-invalid")).toBe("false");
      if (description) {
        expect(screen.getByText("Shown in lists").id).toBe(`${id}-description`);
      }
    },
  );

  it("after a failed submit marks the field, shows its message and focuses the first invalid field", async () => {
    render(<NameForm />);
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    // The resolver answers asynchronously; the message shows once it has.
    const message = await screen.findByText("Name is required");

    const input = nameInput();
    const id = input.id;
    expect(input.getAttribute("aria-invalid")).toBe("true");
    expect(input.getAttribute("aria-describedby")).toBe(
      `${id}-description ${id}-message`,
    );
    expect(message.id).toBe(`${id}-message`);
    expect(message.dataset.slot).toBe("form-message");
    const label = screen.getByText("Name");
    expect(label.getAttribute("for")).toBe(id);
    expect(label.dataset.error).toBe("true");
    expect(document.activeElement).toBe(input);

    // Valid again at the next change.
    await userEvent.type(input, "Bank");
    await waitFor(() =>
      expect(input.getAttribute("aria-invalid")).toBe("false"),
    );
    expect(screen.queryByText("Name is required")).toBeNull();
  });

  it("gives every item identifiers of its own", () => {
    render(<NameForm />);
    const ids = [nameInput().id, screen.getByLabelText("Note").id];
    expect(new Set(ids).size).toBe(2);
  });

  it.each([
    [
      "an error with an empty message hides the children",
      { type: "x", message: "" },
      "Fix it",
      null,
    ],
    [
      "an error without message hides the children",
      { type: "x" },
      "Fix it",
      null,
    ],
    ["no error shows the children", undefined, "Fix it", "Fix it"],
    ["no error and no children renders nothing", undefined, undefined, null],
  ])("FormMessage: %s", (_, error, children, shown) => {
    let form: UseFormReturn<Values> | undefined;
    render(<NameForm message={children} expose={(f) => (form = f)} />);
    if (error) act(() => form?.setError("name", error));
    const message = messageOf(nameInput());
    expect(message?.textContent ?? null).toBe(shown);
  });

  it("an item without a field has no error even when the form has errors", async () => {
    render(
      <NameForm
        unboundItem={
          <FormItem>
            <FormLabel>Category</FormLabel>
            <FormControl>
              <button type="button">Pick</button>
            </FormControl>
            <FormMessage>Category is required</FormMessage>
          </FormItem>
        }
      />,
    );
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    // Once the form has its errors (the resolver answers asynchronously).
    await screen.findByText("Name is required");
    const picker = screen.getByText("Pick");
    expect(picker.getAttribute("aria-invalid")).toBe("false");
    expect(picker.id).toMatch(/-form-item$/);
    expect(screen.getByText("Category").getAttribute("for")).toBe(picker.id);
    expect(screen.getByText("Category is required").id).toBe(
      picker.id + "-message",
    );
  });

  it("requires an enclosing Form", () => {
    const spy = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() =>
      render(
        <FormItem>
          <FormLabel>Alone</FormLabel>
        </FormItem>,
      ),
    ).toThrow("useFormField must be used within a <Form>");
    spy.mockRestore();
  });
});
