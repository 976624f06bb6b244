import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { useForm } from "react-hook-form";
import { describe, expect, it, vi } from "vitest";
import "@/ui/test-dom";
import { Form, FormItem, FormLabel } from "@/ui/form";
import { IconField } from "./icon-field";
import { fileToDataUrl } from "./icon-file";

// Reads finish only when the test says so, in the order it chooses.
const reads = new Map<Blob, (url: string) => void>();
vi.mock("./icon-file", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./icon-file")>()),
  fileToDataUrl: vi.fn(
    (file: Blob) =>
      new Promise<string>((resolve) => {
        reads.set(file, resolve);
      }),
  ),
}));

function Field() {
  const form = useForm();
  const [file, setFile] = useState<File | null>(null);
  return (
    <Form {...form}>
      <FormItem>
        <FormLabel>Icon</FormLabel>
        <IconField value={file} onChange={setFile} inputRef={() => {}} />
      </FormItem>
    </Form>
  );
}

const png = (name: string) => new File([name], name, { type: "image/png" });

/** Completes the pending read of `file` with `url` and lets the field render the outcome. */
const finishRead = (file: File, url: string) =>
  act(() => {
    reads.get(file)?.(url);
    return Promise.resolve();
  });

describe("the icon field", () => {
  it("shows the preview of the latest pick when an older read finishes last", async () => {
    const user = userEvent.setup();
    render(<Field />);
    const [first, second] = [png("first.png"), png("second.png")];
    await user.upload(screen.getByLabelText("Icon"), first);
    await user.upload(screen.getByLabelText("Icon"), second);
    expect(vi.mocked(fileToDataUrl)).toHaveBeenCalledTimes(2);

    await finishRead(second, "data:image/png;base64,c2Vjb25k");
    await finishRead(first, "data:image/png;base64,Zmlyc3Q=");

    expect(screen.getByAltText("Image Preview").getAttribute("src")).toBe(
      "data:image/png;base64,c2Vjb25k",
    );
  });

  it("clears the file, its preview and the input with the clear button", async () => {
    const user = userEvent.setup();
    render(<Field />);
    const input = screen.getByLabelText<HTMLInputElement>("Icon");
    const picked = png("icon.png");
    await user.upload(input, picked);
    await finishRead(picked, "data:image/png;base64,aWNvbg==");
    expect(screen.getByAltText("Image Preview")).toBeTruthy();

    const clear = screen.getByRole("button", { name: "Clear icon" });
    expect(clear.getAttribute("type")).toBe("button");
    await user.click(clear);

    expect(screen.queryByAltText("Image Preview")).toBeNull();
    expect(screen.queryByRole("button", { name: "Clear icon" })).toBeNull();
    expect(input.files).toHaveLength(0);
  });
});
