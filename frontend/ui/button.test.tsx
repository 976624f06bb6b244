import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FormEvent } from "react";
import { describe, expect, it, vi } from "vitest";
import "./test-dom";
import { Button, buttonVariants } from "./button";
import { Dialog, DialogClose, DialogContent, DialogTitle } from "./dialog";

describe("Button", () => {
  it("submits its form when it has no type", async () => {
    const onSubmit = vi.fn((e: FormEvent) => e.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <Button>Save</Button>
      </form>,
    );
    const button = screen.getByRole("button", { name: "Save" });
    expect(button.hasAttribute("type")).toBe(false);
    await userEvent.click(button);
    expect(onSubmit).toHaveBeenCalledOnce();
  });

  it("inside DialogClose only closes the dialog, without submitting the form", async () => {
    const onSubmit = vi.fn((e: FormEvent) => e.preventDefault());
    const onOpenChange = vi.fn();
    render(
      <Dialog open onOpenChange={onOpenChange}>
        <DialogContent>
          <DialogTitle>Edit</DialogTitle>
          <form onSubmit={onSubmit}>
            <DialogClose asChild>
              <Button variant="outline">Cancel</Button>
            </DialogClose>
          </form>
        </DialogContent>
      </Dialog>,
    );
    const cancel = screen.getByRole("button", { name: "Cancel" });
    expect(cancel.getAttribute("type")).toBe("button");
    await userEvent.click(cancel);
    expect(onSubmit).not.toHaveBeenCalled();
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it.each([
    {
      props: { loading: true, disabled: false },
      disabled: true,
      spinner: true,
      text: true,
    },
    {
      props: { loading: true, size: "icon" as const },
      disabled: true,
      spinner: true,
      text: false,
    },
    { props: {}, disabled: false, spinner: false, text: true },
    { props: { disabled: true }, disabled: true, spinner: false, text: true },
  ])(
    "with $props: disabled $disabled, spinner $spinner, children $text",
    ({ props, ...expected }) => {
      render(
        <Button {...props}>
          <span>Delete</span>
        </Button>,
      );
      const button = screen.getByRole("button");
      expect(button.hasAttribute("disabled")).toBe(expected.disabled);
      expect(button.querySelector("svg.animate-spin") !== null).toBe(
        expected.spinner,
      );
      expect(button.textContent).toBe(expected.text ? "Delete" : "");
    },
  );

  it("renders its child instead of a button with asChild", () => {
    render(
      <Button asChild variant="link">
        <a href="/settings">Settings</a>
      </Button>,
    );
    const link = screen.getByRole("link", { name: "Settings" });
    expect(link.dataset.slot).toBe("button");
    expect(link.className).toContain("text-primary");
  });

  it("lets the caller's class win over the kit's of the same group", () => {
    render(<Button className="h-12 bg-destructive">Go</Button>);
    const classes = screen.getByRole("button").className.split(" ");
    expect(classes).toContain("h-12");
    expect(classes).not.toContain("h-9");
    expect(classes).toContain("bg-destructive");
    expect(classes).not.toContain("bg-primary");
  });
});

describe("buttonVariants", () => {
  it.each([
    ["absent values take the defaults", {}, ["bg-primary", "h-9"], []],
    [
      "an unknown value adds no class",
      { variant: "x" },
      ["h-9"],
      ["bg-primary"],
    ],
    [
      "null adds no class",
      { variant: null, size: "sm" },
      ["h-8"],
      ["bg-primary", "h-9"],
    ],
  ])("%s", (_, props, present, absent) => {
    const classes = buttonVariants(
      props as Parameters<typeof buttonVariants>[0],
    ).split(" ");
    expect(classes).toEqual(expect.arrayContaining(present));
    for (const c of absent) expect(classes).not.toContain(c);
  });
});
