import { render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "@/ui/test-dom";
import { ExpandingSection } from "./expanding-section";

describe("ExpandingSection", () => {
  let ends: (() => void)[];
  let heights: string[][];

  beforeEach(() => {
    ends = [];
    heights = [];
    vi.spyOn(Element.prototype, "scrollHeight", "get").mockReturnValue(120);
    vi.spyOn(Element.prototype, "animate").mockImplementation(function (
      this: Element,
      keyframes,
    ) {
      heights.push((keyframes as Keyframe[]).map((frame) => `${frame.height}`));
      const finished = new Promise<void>((resolve) => ends.push(resolve));
      return { finished, cancel: () => {} } as unknown as Animation;
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const section = (open: boolean, text: string) => (
    <ExpandingSection open={open}>{open && <p>{text}</p>}</ExpandingSection>
  );

  it.each([true, false])(
    "shows as it is on its first render (open: %s)",
    (open) => {
      render(section(open, "Field"));
      expect(screen.queryByText("Field") !== null).toBe(open);
      expect(heights).toEqual([]);
    },
  );

  it("grows when opened, and shrinks showing its last content before it goes", async () => {
    const { rerender } = render(section(false, "Field"));
    rerender(section(true, "Field"));
    expect(screen.getByText("Field")).toBeTruthy();
    expect(heights).toEqual([["0px", "120px"]]);
    ends[0]();

    rerender(section(false, "Field"));
    expect(heights[1].at(-1)).toBe("0px");
    expect(screen.getByText("Field")).toBeTruthy();
    ends[1]();
    await waitFor(() => expect(screen.queryByText("Field")).toBeNull());
  });
});
