import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import "./test-dom";
import {
  Tooltip,
  TooltipContent,
  TooltipProvider,
  TooltipTrigger,
} from "./tooltip";

// One turn of the timer queue: a tooltip with no open delay is open after it.
const nextTimerTurn = () =>
  act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

describe("Tooltip", () => {
  it("opens at once on hover even under a provider with a delay", async () => {
    const user = userEvent.setup();
    render(
      <TooltipProvider delayDuration={700}>
        {["Edit", "Delete"].map((name) => (
          <Tooltip key={name}>
            <TooltipTrigger>{name}</TooltipTrigger>
            <TooltipContent>{`${name} tip`}</TooltipContent>
          </Tooltip>
        ))}
      </TooltipProvider>,
    );
    for (const name of ["Edit", "Delete"]) {
      await user.hover(screen.getByText(name));
      await nextTimerTurn();
      expect(screen.getByRole("tooltip").textContent).toBe(`${name} tip`);
      await user.unhover(screen.getByText(name));
    }
  });

  it("has a trigger without a type of its own", () => {
    render(
      <Tooltip>
        <TooltipTrigger>Info</TooltipTrigger>
        <TooltipContent>More</TooltipContent>
      </Tooltip>,
    );
    expect(screen.getByText("Info").hasAttribute("type")).toBe(false);
  });
});
