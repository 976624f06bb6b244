import { CircleAlertIcon } from "lucide-react";
import { Alert, AlertDescription, AlertTitle } from "@/ui/alert";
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
import type { ReviewSummary } from "./import-session";

interface ImportReviewDialogProps {
  open: boolean;
  review: ReviewSummary | undefined;
  importing: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

/** What the import will do, confirmed before the account's transactions are replaced. */
export function ImportReviewDialog({
  open,
  review,
  importing,
  onCancel,
  onConfirm,
}: ImportReviewDialogProps) {
  return (
    <AlertDialog
      open={open}
      // The dialog stays open while the import runs.
      onOpenChange={(next) => {
        if (!next && !importing) onCancel();
      }}
    >
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Review Import</AlertDialogTitle>
          <AlertDialogDescription>
            Review your data before importing it
          </AlertDialogDescription>
        </AlertDialogHeader>
        {review ? (
          <div className="grid gap-4">
            <Alert variant="destructive">
              <CircleAlertIcon />
              <AlertTitle>Warning</AlertTitle>
              <AlertDescription>
                Please backup your existing transaction(s) before performing
                this action as they will be deleted.
              </AlertDescription>
            </Alert>
            <ul className="ml-6 list-disc text-sm [&>li]:mt-1">
              <li>{`Rows Detected: ${review.totalRows}`}</li>
              <li>{`Valid Records: ${review.validRecords}`}</li>
              {review.newCategories > 0 && (
                <li>{`${review.newCategories} new categories will be created.`}</li>
              )}
              {review.newSubcategories > 0 && (
                <li>{`${review.newSubcategories} new sub-categories will be created.`}</li>
              )}
            </ul>
          </div>
        ) : (
          <p className="text-sm text-muted-foreground">
            An unknown error has occured. Please try to import again.
          </p>
        )}
        <AlertDialogFooter>
          <AlertDialogCancel disabled={importing}>Cancel</AlertDialogCancel>
          <Button loading={importing} onClick={onConfirm}>
            Confirm
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
