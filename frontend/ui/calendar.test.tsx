import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import "./test-dom";
import { Calendar } from "./calendar";

describe("Calendar", () => {
  it("draws each day as a kit button marked with its date, the chosen one filled", async () => {
    const chosen = new Date(2024, 4, 15);
    const onSelect = vi.fn();
    render(
      <Calendar
        mode="single"
        selected={chosen}
        defaultMonth={chosen}
        onSelect={onSelect}
      />,
    );
    expect(document.querySelector('[data-slot="calendar"]')).not.toBeNull();
    const day = (d: Date) =>
      document.querySelector<HTMLButtonElement>(
        `[data-day="${d.toLocaleDateString()}"]`,
      )!;
    const selected = day(chosen);
    expect(selected.dataset.slot).toBe("button");
    expect(selected.dataset.selectedSingle).toBe("true");
    expect(day(new Date(2024, 4, 16)).dataset.selectedSingle).not.toBe("true");
    // Days of the neighbouring months are shown.
    expect(day(new Date(2024, 3, 30))).not.toBeNull();

    await userEvent.click(day(new Date(2024, 4, 20)));
    expect(onSelect).toHaveBeenCalledOnce();
    expect(onSelect.mock.calls[0]?.[0]).toEqual(new Date(2024, 4, 20));
  });

  it("lists short month names in the month drop-down", () => {
    render(
      <Calendar captionLayout="dropdown" defaultMonth={new Date(2024, 0, 1)} />,
    );
    const [months] = screen.getAllByRole("combobox");
    const names = [...months.querySelectorAll("option")].map(
      (o) => o.textContent,
    );
    expect(names.slice(0, 3)).toEqual(
      [0, 1, 2].map((m) =>
        new Date(2024, m, 1).toLocaleString("default", { month: "short" }),
      ),
    );
  });
});
