import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "@/ui/alert-dialog";
import { Button } from "@/ui/button";
import { deleteTransaction } from "./ledger";
import type { TransactionRow } from "./transaction-reads";

/**
 * Asks before a transaction is deleted. It stays open when the delete fails; either way the
 * whole cache reloads, since a partly applied delete may have changed any balance.
 */
export function DeleteTransactionDialog({
  transaction,
  open,
  onOpenChange,
  onDeleted,
}: {
  transaction: TransactionRow | undefined;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onDeleted: () => void;
}) {
  const queryClient = useQueryClient();
  const [deleting, setDeleting] = useState(false);

  const confirm = async () => {
    if (!transaction) {
      toast.error("Unable to delete transaction.");
      return;
    }
    setDeleting(true);
    try {
      await deleteTransaction(transaction);
    } catch {
      toast.error("An error occurred while trying to delete transaction.");
      void queryClient.invalidateQueries();
      return;
    } finally {
      setDeleting(false);
    }
    void queryClient.invalidateQueries();
    toast.success("Transaction has been deleted.");
    onOpenChange(false);
    onDeleted();
  };

  return (
    <AlertDialog open={open} onOpenChange={onOpenChange}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Confirm Delete</AlertDialogTitle>
          <AlertDialogDescription className="sr-only">
            Confirm Delete Transaction
          </AlertDialogDescription>
        </AlertDialogHeader>
        <div className="grid gap-2 text-sm">
          <p>The following transaction will be deleted:</p>
          <p
            data-slot="doomed-transaction"
            className="rounded-md border px-3 py-2 font-medium"
          >
            {transaction?.title}
          </p>
          <p>Are you sure you want to proceed? This action cannot be undone</p>
        </div>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <Button
            variant="destructive"
            loading={deleting}
            onClick={() => void confirm()}
          >
            Confirm
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
