import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import "@/ui/test-dom";
import { CategoryDialogStore } from "@/categories/category-dialog-store";
import type { Category, Transaction } from "@/storage/schema";
import { TransactionDialogStore } from "@/transactions/transaction-dialog-store";
import { CommandPalette } from "./command-palette";
import { ThemeProvider } from "./theme";

const KEY = "pirm-ui-theme";
const palette = () => screen.queryByRole("dialog");
const itemTexts = () =>
  [...document.querySelectorAll('[data-slot="command-item"]')].map(
    (item) => item.textContent,
  );

function renderPalette() {
  render(
    <ThemeProvider storageKey={KEY}>
      <input aria-label="elsewhere" />
      <CommandPalette />
    </ThemeProvider>,
  );
}

/** Presses a key on `target` and answers whether its default action was cancelled. */
const pressKey = (target: Element, init: KeyboardEventInit) =>
  !fireEvent.keyDown(target, init);

beforeEach(() => {
  localStorage.clear();
  window.matchMedia = (() => ({
    matches: false,
    addEventListener: () => {},
    removeEventListener: () => {},
  })) as unknown as typeof window.matchMedia;
  TransactionDialogStore.setState({ open: false, transaction: undefined });
  CategoryDialogStore.setState({ open: false, category: undefined });
});

describe("CommandPalette", () => {
  it.each([
    ["Ctrl+Shift+P", true, { key: "P", ctrlKey: true, shiftKey: true }],
    ["Command+Shift+P", true, { key: "P", metaKey: true, shiftKey: true }],
    [
      "Ctrl+Shift+P with Caps Lock",
      true,
      { key: "p", ctrlKey: true, shiftKey: true },
    ],
    ["Ctrl+P", false, { key: "p", ctrlKey: true }],
    ["Shift+P", false, { key: "P", shiftKey: true }],
    ["Ctrl+Shift+O", false, { key: "O", ctrlKey: true, shiftKey: true }],
  ])(
    "%s pressed in an input toggles the palette: %s",
    async (_, toggles, chord) => {
      renderPalette();
      const input = screen.getByRole("textbox", { name: "elsewhere" });

      expect(pressKey(input, chord)).toBe(toggles);
      if (!toggles) {
        expect(palette()).toBeNull();
        return;
      }
      // The palette's dialog loads with its first opening, as a person sees it appear. The
      // second press comes from inside the open palette's own input.
      const search = await screen.findByPlaceholderText(
        "Type a command or search",
      );
      expect(palette()).not.toBeNull();
      expect(pressKey(search, chord)).toBe(true);
      expect(palette()).toBeNull();
    },
  );

  it("opens from its button, whose tooltip names the chord", async () => {
    const user = userEvent.setup();
    renderPalette();
    const button = screen.getByRole("button", { name: "Command Palette" });
    await user.hover(button);
    expect((await screen.findByRole("tooltip")).textContent).toBe(
      "Ctrl Shift P",
    );
    await user.click(button);
    const dialog = within(await screen.findByRole("dialog"));
    expect(dialog.getByText("Quick Actions")).toBeTruthy();
    expect(itemTexts()).toEqual([
      "Add Transaction",
      "Add Category",
      "Switch Theme (Current Theme: System)",
    ]);
  });

  // The fuzzy match forgives a swapped pair, so "cat" also finds the "act" of "Transaction",
  // ranked below the category.
  it.each([
    ["cat", ["Add Category", "Add Transaction"], false],
    ["theme", ["Switch Theme (Current Theme: System)"], false],
    ["add", ["Add Transaction", "Add Category"], false],
    ["xylophone", [], true],
  ])("typing %j shows %j", async (text, shown, empty) => {
    const user = userEvent.setup();
    renderPalette();
    await user.click(screen.getByRole("button", { name: "Command Palette" }));
    await user.type(
      await screen.findByPlaceholderText("Type a command or search"),
      text,
    );
    expect(itemTexts()).toEqual(shown);
    expect(screen.queryByText("No results found") !== null).toBe(empty);
  });

  it("cycles the theme, names the new one when opened again, and stores it", async () => {
    const user = userEvent.setup();
    renderPalette();
    for (const [named, next] of [
      ["System", "dark"],
      ["Dark", "light"],
      ["Light", "system"],
    ]) {
      await user.click(screen.getByRole("button", { name: "Command Palette" }));
      await user.click(
        await screen.findByText(`Switch Theme (Current Theme: ${named})`),
      );
      expect(palette()).toBeNull();
      expect(localStorage.getItem(KEY)).toBe(next);
    }
  });

  const editedTransaction = { id: "t1", title: "Rent" } as Transaction;
  const editedCategory = { id: "c1", name: "Food" } as Category;
  it.each([
    [
      "Add Transaction",
      () => TransactionDialogStore.setState({ transaction: editedTransaction }),
      () => TransactionDialogStore.getState(),
      { open: true, transaction: undefined },
    ],
    [
      "Add Category",
      () => CategoryDialogStore.setState({ category: editedCategory }),
      () => CategoryDialogStore.getState(),
      { open: true, category: undefined },
    ],
  ])(
    "%s opens its dialog's store for a new record, after an edit too, by Enter",
    async (text, editBefore, read, expected) => {
      const user = userEvent.setup();
      act(editBefore);
      renderPalette();
      await user.click(screen.getByRole("button", { name: "Command Palette" }));
      await user.type(
        await screen.findByPlaceholderText("Type a command or search"),
        `${text}{Enter}`,
      );
      expect(read()).toMatchObject(expected);
      expect(palette()).toBeNull();
    },
  );
});
