import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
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

describe("AnimatedBackground's box", () => {
  const ids = ["One", "Two", "Three"];
  let ends: (() => void)[];
  let played: { owner: string; keyframes: Keyframe[] }[];

  beforeEach(() => {
    ends = [];
    played = [];
    // Each child is 40 px high, one under the other every 50 px.
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(
      function (this: Element) {
        const index = ids.indexOf(this.parentElement?.dataset.id ?? "");
        return DOMRect.fromRect({
          x: 0,
          y: 50 * index,
          width: 100,
          height: 40,
        });
      },
    );
    vi.spyOn(Element.prototype, "animate").mockImplementation(function (
      this: Element,
      keyframes,
    ) {
      played.push({
        owner: (this.parentElement as HTMLElement).dataset.id!,
        keyframes: keyframes as Keyframe[],
      });
      const finished = new Promise<void>((resolve) => ends.push(resolve));
      return { finished, cancel: () => {} } as unknown as Animation;
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const moves = (keyframes: Keyframe[]) =>
    keyframes.map((frame) => frame.transform ?? `opacity ${frame.opacity}`);

  it.each([
    {
      name: "shows at once on the first render",
      first: { value: "One" },
      next: undefined,
      wanted: [],
    },
    {
      name: "moves from the old child's place to the new one's",
      first: { value: "Three" },
      next: { value: "One" },
      wanted: [{ owner: "One", moves: ["translate(0px, 100px)", "none"] }],
    },
    {
      name: "fades in where no box was",
      first: { value: "" },
      next: { value: "Two" },
      wanted: [{ owner: "Two", moves: ["opacity 0", "opacity 1"] }],
    },
    {
      name: "appears at full opacity with a default value",
      first: { value: "", defaultValue: "One" },
      next: { value: "", defaultValue: "Two" },
      wanted: [{ owner: "Two", moves: ["translate(0px, -50px)", "none"] }],
    },
  ])("$name", ({ first, next, wanted }) => {
    const { rerender } = render(<Tabs {...first} />);
    if (next) rerender(<Tabs {...next} />);
    expect(
      played.map(({ owner, keyframes }) => ({
        owner,
        moves: moves(keyframes),
      })),
    ).toEqual(wanted);
  });

  it("fades out once no child is active, and goes when the fade ends", async () => {
    const { rerender } = render(<Tabs value="Two" />);
    rerender(<Tabs value="" />);
    expect(checked()).toEqual([]);
    expect(played.map(({ keyframes }) => moves(keyframes))).toEqual([
      ["opacity 1", "opacity 0"],
    ]);
    expect(boxes()).toBe(1);
    ends[0]();
    await waitFor(() => expect(boxes()).toBe(0));
  });
});
