import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FormEvent } from "react";
import { describe, expect, it, vi } from "vitest";
import "./test-dom";
import { Label } from "./label";
import { RadioGroup, RadioGroupItem } from "./radio-group";
import { Toggle } from "./toggle";

describe("Toggle", () => {
  it.each([
    { disabled: false, after: "on", calls: [[true]] },
    { disabled: true, after: "off", calls: [] },
  ])(
    "a press inside a form (disabled $disabled) leaves it $after without submitting",
    async ({ disabled, after, calls }) => {
      const onSubmit = vi.fn((e: FormEvent) => e.preventDefault());
      const onPressedChange = vi.fn();
      render(
        <form onSubmit={onSubmit}>
          <Toggle
            aria-label="Stacked"
            disabled={disabled}
            onPressedChange={onPressedChange}
          />
        </form>,
      );
      const toggle = screen.getByRole("button", { name: "Stacked" });
      expect(toggle.getAttribute("type")).toBe("button");
      await userEvent.click(toggle);
      expect(toggle.dataset.state).toBe(after);
      expect(toggle.getAttribute("aria-pressed")).toBe(String(after === "on"));
      expect(onPressedChange.mock.calls).toEqual(calls);
      expect(onSubmit).not.toHaveBeenCalled();
    },
  );
});

describe("RadioGroup", () => {
  it("keeps one choice and moves it with the arrow keys", async () => {
    const onValueChange = vi.fn();
    render(
      <RadioGroup defaultValue="Bar" onValueChange={onValueChange}>
        {["Bar", "Line", "Area"].map((value) => (
          <div key={value}>
            <RadioGroupItem value={value} id={value} />
            <Label htmlFor={value}>{value}</Label>
          </div>
        ))}
      </RadioGroup>,
    );
    const checked = () =>
      screen
        .getAllByRole("radio")
        .filter((r) => r.getAttribute("aria-checked") === "true")
        .map((r) => r.id);
    expect(checked()).toEqual(["Bar"]);
    await userEvent.click(screen.getByRole("radio", { name: "Line" }));
    expect(checked()).toEqual(["Line"]);
    // The focus moves a moment after the key goes down; the key is still held then.
    await userEvent.keyboard("{ArrowDown>}");
    await waitFor(() => expect(checked()).toEqual(["Area"]));
    await userEvent.keyboard("{/ArrowDown}");
    expect(onValueChange.mock.calls).toEqual([["Line"], ["Area"]]);
    expect(
      document.querySelectorAll('[data-slot="radio-group-indicator"]'),
    ).toHaveLength(1);
  });
});
