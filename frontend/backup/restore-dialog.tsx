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

interface RestoreDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  restoring: boolean;
  onConfirm: () => void;
}

/** Asks before the restore overwrites every record. */
export function RestoreDialog({
  open,
  onOpenChange,
  restoring,
  onConfirm,
}: RestoreDialogProps) {
  return (
    <AlertDialog open={open} onOpenChange={onOpenChange}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Confirm Restore</AlertDialogTitle>
          <AlertDialogDescription className="sr-only">
            Confirm Restore
          </AlertDialogDescription>
        </AlertDialogHeader>
        <p>
          <strong>
            Restoring backup will cause all data to be overwritten.
          </strong>
          {" It is recommended to export your data first."}
        </p>
        <p>Are you sure you want to proceed?</p>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <Button loading={restoring} onClick={onConfirm}>
            Confirm
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
