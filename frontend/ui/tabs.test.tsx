import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "./test-dom";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "./tabs";

const names = ["Accounts", "Export", "Import", "Backup"];

// jsdom does no layout: the wrapper stands at (100, 50), the triggers side by side in it.
const layout = { triggerWidth: 80 };
function fakeRect(this: Element): DOMRect {
  const box = (x: number, y: number, width: number, height: number) =>
    ({
      x,
      y,
      left: x,
      top: y,
      width,
      height,
      right: x + width,
      bottom: y + height,
    }) as DOMRect;
  const index = names.indexOf(this.textContent);
  if (this.getAttribute("role") === "tab" && index >= 0) {
    return box(104 + index * layout.triggerWidth, 54, layout.triggerWidth, 28);
  }
  if (this.querySelector(':scope > [role="tablist"]'))
    return box(100, 50, 400, 36);
  return box(0, 0, 0, 0);
}

beforeEach(() => {
  layout.triggerWidth = 80;
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(
    fakeRect,
  );
});
afterEach(() => {
  vi.restoreAllMocks();
});

function Settings(props: { defaultValue?: string; value?: string }) {
  return (
    <Tabs {...props}>
      <TabsList>
        {names.map((name) => (
          <TabsTrigger key={name} value={name.toLowerCase()}>
            {name}
          </TabsTrigger>
        ))}
      </TabsList>
      {names.map((name) => (
        <TabsContent key={name} value={name.toLowerCase()}>
          {`${name} panel`}
        </TabsContent>
      ))}
    </Tabs>
  );
}

const indicator = () =>
  screen.getByRole("tablist").nextElementSibling as HTMLElement;
const indicatorBox = () => {
  const { left, top, width, height } = indicator().style;
  return [left, top, width, height].join(" ");
};
const panels = () =>
  screen.queryAllByRole("tabpanel").map((p) => p.textContent);

describe("Tabs", () => {
  it("mounts only the active panel and puts the indicator under the active trigger", async () => {
    render(<Settings defaultValue="export" />);
    expect(panels()).toEqual(["Export panel"]);
    await waitFor(() => expect(indicatorBox()).toBe("84px 4px 80px 28px"));
  });

  it("activates on focus with the arrow keys, wrapping at the ends", async () => {
    render(<Settings defaultValue="import" />);
    await userEvent.click(screen.getByRole("tab", { name: "Import" }));
    await userEvent.keyboard("{ArrowRight}");
    expect(panels()).toEqual(["Backup panel"]);
    await userEvent.keyboard("{ArrowRight}");
    expect(document.activeElement?.textContent).toBe("Accounts");
    expect(panels()).toEqual(["Accounts panel"]);
    await waitFor(() => expect(indicatorBox()).toBe("4px 4px 80px 28px"));
  });

  it("shows no indicator and no panel for a value no trigger has, until a tab is chosen", async () => {
    render(<Settings defaultValue="missing" />);
    // Let the first measurement run: with no active trigger it leaves the box empty.
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(indicatorBox()).toBe("0px 0px 0px 0px");
    expect(panels()).toEqual([]);

    await userEvent.click(screen.getByRole("tab", { name: "Backup" }));
    expect(panels()).toEqual(["Backup panel"]);
    await waitFor(() => expect(indicatorBox()).toBe("244px 4px 80px 28px"));
  });

  it("follows the active trigger when the window is resized", async () => {
    render(<Settings defaultValue="import" />);
    await waitFor(() => expect(indicatorBox()).toBe("164px 4px 80px 28px"));
    layout.triggerWidth = 100;
    act(() => {
      window.dispatchEvent(new Event("resize"));
    });
    await waitFor(() => expect(indicatorBox()).toBe("204px 4px 100px 28px"));
  });
});
