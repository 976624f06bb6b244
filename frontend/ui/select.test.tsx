import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import "./test-dom";
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "./select";

describe("Select", () => {
  it("shows the placeholder, then the chosen item's text", async () => {
    const onValueChange = vi.fn();
    render(
      <Select onValueChange={onValueChange}>
        <SelectTrigger size="sm" aria-label="Currency">
          <SelectValue placeholder="Choose a currency" />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value="EUR">Euro</SelectItem>
          <SelectItem value="USD" disabled>
            US Dollar
          </SelectItem>
        </SelectContent>
      </Select>,
    );
    const trigger = screen.getByRole("combobox", { name: "Currency" });
    expect(trigger.dataset.size).toBe("sm");
    expect(trigger.getAttribute("type")).toBe("button");
    expect(trigger.textContent).toBe("Choose a currency");

    await userEvent.click(trigger);
    expect(
      screen.getByRole("option", { name: "US Dollar" }).dataset.disabled,
    ).toBe("");
    await userEvent.click(screen.getByRole("option", { name: "Euro" }));
    expect(onValueChange).toHaveBeenCalledExactlyOnceWith("EUR");
    expect(trigger.textContent).toBe("Euro");
  });
});
