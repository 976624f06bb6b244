import { toast } from "sonner";
import type { Account } from "@/storage";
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

interface DeleteAccountDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  account: Account | undefined;
  deleting: boolean;
  onConfirm: (account: Account) => void;
}

/** Asks before an account goes, with everything recorded in it. */
export function DeleteAccountDialog({
  open,
  onOpenChange,
  account,
  deleting,
  onConfirm,
}: DeleteAccountDialogProps) {
  const confirm = () => {
    if (!account) {
      toast.error("Something unexpected happened. Unable to delete account");
      return;
    }
    onConfirm(account);
  };
  return (
    <AlertDialog open={open} onOpenChange={onOpenChange}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Confirm Delete</AlertDialogTitle>
          <AlertDialogDescription className="sr-only">
            Confirm Delete Account
          </AlertDialogDescription>
        </AlertDialogHeader>
        <p>
          {`Are you sure you want to delete ${account?.name ?? ""} (${account?.currency ?? ""})?`}
        </p>
        <p>
          This action is irreversible, and all transactions and category in that
          account will also be deleted.
        </p>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <Button variant="destructive" loading={deleting} onClick={confirm}>
            Confirm
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
