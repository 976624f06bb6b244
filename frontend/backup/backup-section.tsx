import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { format } from "date-fns";
import { CircleAlertIcon, PlusIcon, RefreshCwIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { useRouteAccountId } from "@/categories/route-account";
import { Alert, AlertTitle } from "@/ui/alert";
import { Button } from "@/ui/button";
import {
  Item,
  ItemActions,
  ItemContent,
  ItemDescription,
  ItemTitle,
} from "@/ui/item";
import { Skeleton } from "@/ui/skeleton";
import { backUp, restore } from "./backup-operations";
import { backupLookupQueryOptions } from "./backup-queries";
import { backupFailed } from "./drive";
import { failureMessage } from "./failure-message";
import { googleSettings } from "./google-settings";
import { RestoreDialog } from "./restore-dialog";
import type { StoredToken } from "./sign-in";

/** The backup file's state, the backup and the restore: shown while the user is signed in. */
export function BackupSection({ record }: { record: StoredToken | null }) {
  const { apiHost } = googleSettings();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const routeAccountId = useRouteAccountId();
  const lookup = useQuery(backupLookupQueryOptions(apiHost, record));
  const found = lookup.data ?? null;
  const [confirming, setConfirming] = useState(false);

  const backup = useMutation({
    mutationFn: () => backUp(apiHost, record?.accessToken ?? null, found),
    onSuccess: async () => {
      toast.success("Data backed up successfully");
      await queryClient.invalidateQueries({ queryKey: ["backup"] });
    },
    onError: (failure) => toast.error(failureMessage(failure, backupFailed)),
  });

  const restoration = useMutation({
    mutationFn: () => restore(apiHost, record?.accessToken ?? null, found),
    onSuccess: (document) => {
      toast.success("Backup restored.");
      setConfirming(false);
      if (routeAccountId && !document.some(({ id }) => id === routeAccountId)) {
        void navigate({ to: "/settings" });
      }
    },
    onError: (failure) => toast.error(failureMessage(failure, backupFailed)),
    onSettled: () => queryClient.invalidateQueries(),
  });

  if (lookup.isPending) return <Skeleton className="h-16 w-full" />;
  if (lookup.isError) {
    return (
      <Alert variant="destructive">
        <CircleAlertIcon />
        <AlertTitle>Unable to get details about backup</AlertTitle>
      </Alert>
    );
  }
  return (
    <div className="flex flex-col">
      {found ? (
        <Item variant="outline">
          <ItemContent>
            <ItemTitle>Backup Found</ItemTitle>
            <ItemDescription>
              {format(found.modifiedTime, "MMMM do, yyyy HH:mm")}
            </ItemDescription>
          </ItemContent>
          <ItemActions>
            <Button
              variant="outline"
              size="sm"
              onClick={() => setConfirming(true)}
            >
              Restore
            </Button>
          </ItemActions>
        </Item>
      ) : (
        <Item variant="outline">
          <ItemContent>
            <ItemTitle>No backup found</ItemTitle>
          </ItemContent>
        </Item>
      )}
      <Button
        className="mt-4 w-full"
        loading={backup.isPending}
        onClick={() => backup.mutate()}
      >
        {found ? <RefreshCwIcon /> : <PlusIcon />}
        {found ? "Update Backup" : "Create Backup"}
      </Button>
      <RestoreDialog
        open={confirming}
        onOpenChange={setConfirming}
        restoring={restoration.isPending}
        onConfirm={() => restoration.mutate()}
      />
    </div>
  );
}
