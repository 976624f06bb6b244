import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import "./test-dom";
import {
  CommandDialog,
  CommandEmpty,
  CommandGroup,
  CommandInput,
  CommandItem,
  CommandList,
} from "./command";

function Palette({ onSelect = () => {} }: { onSelect?: (v: string) => void }) {
  return (
    <CommandDialog open onOpenChange={() => {}}>
      <CommandInput placeholder="Type a command" />
      <CommandList>
        <CommandEmpty>No results found.</CommandEmpty>
        <CommandGroup heading="Accounts">
          <CommandItem onSelect={onSelect}>Add Account</CommandItem>
          <CommandItem onSelect={onSelect}>Switch Account</CommandItem>
        </CommandGroup>
        <CommandGroup heading="Theme">
          <CommandItem onSelect={onSelect}>Toggle Theme</CommandItem>
        </CommandGroup>
      </CommandList>
    </CommandDialog>
  );
}

const shownItems = () =>
  screen.queryAllByRole("option").map((item) => item.textContent);
const shownGroups = () =>
  [...document.querySelectorAll<HTMLElement>('[data-slot="command-group"]')]
    .filter((group) => !group.hidden)
    .map((group) => group.querySelector("[cmdk-group-heading]")?.textContent);

describe("CommandDialog", () => {
  it("titles itself for screen readers", () => {
    render(<Palette />);
    const dialog = screen.getByRole("dialog");
    expect(dialog.getAttribute("aria-labelledby")).toBeTruthy();
    expect(screen.getByText("Command Palette")).toBeTruthy();
    expect(screen.getByText("Search for a command to run...")).toBeTruthy();
  });

  it.each([
    [
      "",
      ["Add Account", "Switch Account", "Toggle Theme"],
      ["Accounts", "Theme"],
      false,
    ],
    ["theme", ["Toggle Theme"], ["Theme"], false],
    ["acnt", ["Add Account", "Switch Account"], ["Accounts"], false],
    ["zzz", [], [], true],
  ])("input %j shows %j", async (text, items, groups, empty) => {
    render(<Palette />);
    if (text)
      await userEvent.type(screen.getByPlaceholderText("Type a command"), text);
    expect(shownItems()).toEqual(items);
    expect(shownGroups()).toEqual(groups);
    expect(screen.queryByText("No results found.") !== null).toBe(empty);
  });

  it("chooses the selected item with the arrow keys and Enter", async () => {
    const onSelect = vi.fn();
    render(<Palette onSelect={onSelect} />);
    const input = screen.getByPlaceholderText("Type a command");
    await userEvent.click(input);
    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(onSelect).toHaveBeenCalledExactlyOnceWith("Switch Account");
    const list = screen.getByRole("listbox");
    expect(
      within(list).getByText("Switch Account").getAttribute("data-selected"),
    ).toBe("true");
  });
});
