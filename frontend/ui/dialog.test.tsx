import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactNode } from "react";
import { describe, expect, it } from "vitest";
import "./test-dom";
import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogTitle,
} from "./alert-dialog";
import { Button } from "./button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogTitle,
} from "./dialog";

function Stateful({
  children,
}: {
  children: (open: boolean, setOpen: (open: boolean) => void) => ReactNode;
}) {
  const [open, setOpen] = useState(true);
  return children(open, setOpen);
}

function renderDialog(showCloseButton?: boolean) {
  return render(
    <Stateful>
      {(open, setOpen) => (
        <Dialog open={open} onOpenChange={setOpen}>
          <DialogContent showCloseButton={showCloseButton}>
            <DialogTitle>Account</DialogTitle>
            <DialogDescription>Edit the account.</DialogDescription>
          </DialogContent>
        </Dialog>
      )}
    </Stateful>,
  );
}

function renderAlertDialog() {
  return render(
    <Stateful>
      {(open, setOpen) => (
        <AlertDialog open={open} onOpenChange={setOpen}>
          <AlertDialogContent>
            <AlertDialogTitle>Confirm Delete</AlertDialogTitle>
            <AlertDialogDescription>
              This cannot be undone.
            </AlertDialogDescription>
            <AlertDialogCancel>Cancel</AlertDialogCancel>
            <Button variant="destructive">Delete</Button>
          </AlertDialogContent>
        </AlertDialog>
      )}
    </Stateful>,
  );
}

const overlay = (slot: string) =>
  document.querySelector(`[data-slot="${slot}"]`) as HTMLElement;

describe("Dialog", () => {
  it("ends with a close part by default, which closes it", async () => {
    renderDialog();
    const close = screen.getByRole("button", { name: "Close" });
    expect(close.dataset.slot).toBe("dialog-close");
    await userEvent.click(close);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("without the close part still closes on Escape", async () => {
    renderDialog(false);
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("closes on a press outside its panel", async () => {
    renderDialog();
    await userEvent.click(overlay("dialog-overlay"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("AlertDialog", () => {
  it("opens with the focus on Cancel", () => {
    renderAlertDialog();
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    expect(document.activeElement).toBe(
      screen.getByRole("button", { name: "Cancel" }),
    );
  });

  it("stays open when the overlay is pressed", async () => {
    renderAlertDialog();
    await userEvent.click(overlay("alert-dialog-overlay"));
    expect(screen.getByRole("alertdialog")).toBeTruthy();
  });

  it.each([
    ["Escape", () => userEvent.keyboard("{Escape}")],
    [
      "Cancel",
      () => userEvent.click(screen.getByRole("button", { name: "Cancel" })),
    ],
  ])("closes on %s", async (_, act) => {
    renderAlertDialog();
    await act();
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
