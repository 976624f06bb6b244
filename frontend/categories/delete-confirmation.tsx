import { useMutation, useQueryClient } from "@tanstack/react-query";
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
import type { AnyCategory } from "./category-dialog-store";
import { deleteCategory } from "./category-writes";

/** "Confirm Delete" for the remembered record; the record is forgotten only after a delete. */
export function DeleteConfirmation({
  record,
  open,
  onOpenChange,
  onDeleted,
}: {
  record: AnyCategory | undefined;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onDeleted: () => void;
}) {
  const queryClient = useQueryClient();
  const removal = useMutation({
    mutationFn: deleteCategory,
    onSuccess: async () => {
      await queryClient.invalidateQueries();
      onDeleted();
      onOpenChange(false);
      toast.success("Category has been deleted");
    },
    onError: () => {
      toast.error("Unable to delete category");
    },
  });

  const confirm = () => {
    if (!record) {
      toast.error("An unexpected error occurred.");
      return;
    }
    removal.mutate(record);
  };

  return (
    <AlertDialog open={open} onOpenChange={onOpenChange}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Confirm Delete</AlertDialogTitle>
          <AlertDialogDescription className="sr-only">
            Confirm Delete
          </AlertDialogDescription>
        </AlertDialogHeader>
        <p>Are you sure you want to delete {record?.name}?</p>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <Button
            type="button"
            variant="destructive"
            loading={removal.isPending}
            onClick={confirm}
          >
            Confirm
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
