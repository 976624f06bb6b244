import {
  useMutation,
  useQueryClient,
  useSuspenseQuery,
} from "@tanstack/react-query";
import { useLocation, useNavigate } from "@tanstack/react-router";
import { PenIcon, PlusIcon, TrashIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import type { Account } from "@/storage";
import { deleteAccount } from "@/transactions/ledger";
import { Button } from "@/ui/button";
import { Item, ItemActions, ItemContent, ItemTitle } from "@/ui/item";
import { AccountDialogStore } from "./account-dialog-store";
import { AccountLabel } from "./account-label";
import { accountListQueryOptions } from "./account-queries";
import { DeleteAccountDialog } from "./delete-account-dialog";

/** Every account, with buttons to edit and delete it and to add one. */
export function AccountsTab() {
  const { data: accountList } = useSuspenseQuery(accountListQueryOptions());
  const setOpen = AccountDialogStore((store) => store.setOpen);
  const setAccount = AccountDialogStore((store) => store.setAccount);
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const address = useLocation({ select: (location) => location.href });
  // Chosen by a trash button; forgotten only once it is deleted.
  const [chosen, setChosen] = useState<Account>();
  const [confirming, setConfirming] = useState(false);

  const openDialog = (account: Account | undefined) => {
    setAccount(account);
    setOpen(true);
  };

  const deletion = useMutation({
    mutationFn: (account: Account) => deleteAccount(account.id),
    onSuccess: (_, account) => {
      void queryClient.invalidateQueries();
      // On that account's own settings page, which is about to vanish.
      if (address.includes(account.id)) void navigate({ to: "/settings" });
      setConfirming(false);
      setChosen(undefined);
      toast.success("Account deleted successfully");
    },
    onError: () => toast.error("Delete account failed."),
  });

  return (
    <div className="flex flex-col gap-4">
      <h2 className="text-xl font-semibold">Accounts</h2>
      {accountList.length > 0 ? (
        <div className="flex w-full max-w-sm flex-col gap-2">
          {accountList.map((account) => (
            <Item key={account.id} variant="outline" size="sm">
              <ItemContent>
                <ItemTitle>
                  <AccountLabel account={account} />
                </ItemTitle>
              </ItemContent>
              <ItemActions>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label="Edit"
                  onClick={() => openDialog(account)}
                >
                  <PenIcon className="size-4" />
                </Button>
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label="Delete"
                  onClick={() => {
                    setChosen(account);
                    setConfirming(true);
                  }}
                >
                  <TrashIcon className="size-4" />
                </Button>
              </ItemActions>
            </Item>
          ))}
        </div>
      ) : (
        <p className="text-muted-foreground">No Accounts Available</p>
      )}
      <Button className="w-96" onClick={() => openDialog(undefined)}>
        <PlusIcon /> Add New
      </Button>
      <DeleteAccountDialog
        open={confirming}
        onOpenChange={setConfirming}
        account={chosen}
        deleting={deletion.isPending}
        onConfirm={(account) => deletion.mutate(account)}
      />
    </div>
  );
}
