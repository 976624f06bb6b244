import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactElement } from "react";
import { Toaster } from "sonner";
import { describe, expect, it, vi } from "vitest";
import "@/ui/test-dom";
import { DeleteAccountDialog } from "@/accounts/delete-account-dialog";
import { DeleteConfirmation } from "@/categories/delete-confirmation";
import { DeleteTransactionDialog } from "@/transactions/delete-transaction-dialog";

// No statement is sent on these paths; the stand-in only keeps the database from loading.
vi.mock("@/storage", () => import("@/categories/testing/service-storage"));

const ignore = () => {};

describe("a Confirm Delete that remembers no record", () => {
  it.each<[string, ReactElement, string]>([
    [
      "an account",
      <DeleteAccountDialog
        open
        onOpenChange={ignore}
        account={undefined}
        deleting={false}
        onConfirm={() => {
          throw new Error("no account to delete");
        }}
      />,
      "Something unexpected happened. Unable to delete account",
    ],
    [
      "a category",
      <DeleteConfirmation
        open
        onOpenChange={ignore}
        record={undefined}
        onDeleted={ignore}
      />,
      "An unexpected error occurred.",
    ],
    [
      "a transaction",
      <DeleteTransactionDialog
        open
        onOpenChange={ignore}
        transaction={undefined}
        onDeleted={ignore}
      />,
      "Unable to delete transaction.",
    ],
  ])("for %s says so on Confirm and stays open", async (_, dialog, message) => {
    render(
      <QueryClientProvider client={new QueryClient()}>
        {dialog}
        <Toaster />
      </QueryClientProvider>,
    );
    const confirmation = await screen.findByRole("alertdialog");
    await userEvent.click(
      within(confirmation).getByRole("button", { name: "Confirm" }),
    );
    expect(await screen.findByText(message)).toBeTruthy();
    expect(screen.getByRole("alertdialog")).toBe(confirmation);
  });
});
