// Test support: the widget editor mounted on an account's page over the real SQL service, and
// the steps a user takes in it.
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { vi } from "vitest";
import { renderInApp } from "@/categories/testing/render";
import { WidgetDialog } from "../widget-dialog";
import { WidgetDialogStore } from "../widget-dialog-store";
import type { WidgetRow } from "../widget-reads";

// An editor test walks through many pop-ups over the real SQL service; on a machine busy with
// builds and other suites that takes longer than the shared limit.
vi.setConfig({ testTimeout: 90_000 });

export type User = ReturnType<typeof userEvent.setup>;

export async function renderEditor(accountId: string) {
  const user = userEvent.setup();
  const view = await renderInApp(
    <WidgetDialog accountId={accountId} />,
    `/${accountId}`,
  );
  return { user, ...view };
}

/** Opens the editor as "Add Widget" does (no widget), or as a card's "Edit" does. */
export function openEditor(widget?: WidgetRow) {
  WidgetDialogStore.getState().setEditingWidget(widget);
  WidgetDialogStore.getState().setOpen(true);
}

export const editor = async () => within(await screen.findByRole("dialog"));

/** Picks `option` in the select labelled `label` (the `nth` of them, from 0). */
export async function choose(
  user: User,
  label: string,
  option: string,
  nth = 0,
) {
  const view = await editor();
  await user.click(view.getAllByRole("combobox", { name: label })[nth]);
  await user.click(await screen.findByRole("option", { name: option }));
  // The list hands the focus back to its trigger as it closes.
  await waitFor(() => {
    if (screen.queryByRole("listbox")) throw new Error("the list is open");
  });
}

export async function save(user: User) {
  const view = await editor();
  await user.click(view.getByRole("button", { name: "Save" }));
}

/** The messages under the editor's fields and lists, in page order. */
export async function messages() {
  const dialog = await screen.findByRole("dialog");
  return [...dialog.querySelectorAll("p.text-destructive")].map(
    (element) => element.textContent,
  );
}
