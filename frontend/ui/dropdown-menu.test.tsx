import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import "./test-dom";
import { Button } from "./button";
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "./dropdown-menu";

function Menu({
  onCheckedChange = () => {},
  keepOpen = false,
}: {
  onCheckedChange?: (checked: boolean) => void;
  keepOpen?: boolean;
}) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button>Columns</Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent>
        <DropdownMenuCheckboxItem
          checked={false}
          onCheckedChange={onCheckedChange}
          onSelect={(e) => keepOpen && e.preventDefault()}
        >
          Payee
        </DropdownMenuCheckboxItem>
        <DropdownMenuItem variant="destructive" inset>
          Delete
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

describe("DropdownMenu", () => {
  it("opens from a kit Button that it turns into a plain button", async () => {
    render(<Menu />);
    const trigger = screen.getByRole("button", { name: "Columns" });
    expect(trigger.getAttribute("type")).toBe("button");
    await userEvent.click(trigger);
    const item = screen.getByRole("menuitem", { name: "Delete" });
    expect(item.dataset.variant).toBe("destructive");
    expect(item.dataset.inset).toBe("true");
  });

  it.each([
    ["closes the menu", false],
    ["keeps the menu open when onSelect cancels", true],
  ])(
    "choosing a checkbox item reports its new state and %s",
    async (_, keepOpen) => {
      const onCheckedChange = vi.fn();
      render(<Menu onCheckedChange={onCheckedChange} keepOpen={keepOpen} />);
      await userEvent.click(screen.getByRole("button", { name: "Columns" }));
      await userEvent.click(
        screen.getByRole("menuitemcheckbox", { name: "Payee" }),
      );
      expect(onCheckedChange).toHaveBeenCalledExactlyOnceWith(true);
      expect(screen.queryByRole("menu") !== null).toBe(keepOpen);
    },
  );
});
