import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import "@/ui/test-dom";
import { AnimatedBackground } from "./animated-background";

function Tabs(props: {
  value?: string;
  defaultValue?: string;
  enableHover?: boolean;
  onValueChange?: (id: string | null) => void;
}) {
  return (
    <AnimatedBackground className="highlight" {...props}>
      {["One", "Two", "Three"].map((text) => (
        <button key={text} data-id={text} className="item">
          {text}
        </button>
      ))}
    </AnimatedBackground>
  );
}

const checked = () =>
  screen
    .getAllByRole("button")
    .filter((item) => item.dataset.checked === "true")
    .map((item) => item.textContent);
const boxes = () => document.querySelectorAll(".highlight").length;

describe("AnimatedBackground", () => {
  it("puts the one box behind the child of the value and follows a new value", () => {
    const { rerender } = render(<Tabs value="Two" />);
    expect(checked()).toEqual(["Two"]);
    expect(boxes()).toBe(1);
    expect(screen.getByRole("button", { name: "Two" }).className).toBe(
      "relative inline-flex item",
    );

    rerender(<Tabs value="Three" />);
    expect(checked()).toEqual(["Three"]);
    rerender(<Tabs value="" />);
    expect(checked()).toEqual([]);
  });

  it("moves to a pressed child at once and reports it", async () => {
    const onValueChange = vi.fn();
    render(<Tabs value="One" onValueChange={onValueChange} />);
    await userEvent.click(screen.getByRole("button", { name: "Three" }));
    expect(checked()).toEqual(["Three"]);
    expect(onValueChange).toHaveBeenCalledWith("Three");
  });

  it("takes a given default value over the value", () => {
    render(<Tabs value="One" defaultValue="Two" />);
    expect(checked()).toEqual(["Two"]);
  });

  it("with hover follows the pointer and lets go when it leaves", () => {
    const onValueChange = vi.fn();
    render(<Tabs enableHover onValueChange={onValueChange} />);
    const two = screen.getByRole("button", { name: "Two" });
    fireEvent.pointerEnter(two);
    expect(checked()).toEqual(["Two"]);
    fireEvent.pointerLeave(two);
    expect(checked()).toEqual([]);
    expect(onValueChange.mock.calls).toEqual([["Two"], [null]]);
  });
});
