import { useSuspenseQuery } from "@tanstack/react-query";
import { useNavigate, useParams } from "@tanstack/react-router";
import { PlusIcon } from "lucide-react";
import { Button } from "@/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "@/ui/dropdown-menu";
import { AccountDialogStore } from "./account-dialog-store";
import { AccountLabel } from "./account-label";
import { accountListQueryOptions } from "./account-queries";

/** Moves between accounts and starts the creation of a new one; stands on every route. */
export function AccountSwitcher() {
  const { accountId } = useParams({ strict: false });
  const { data: accountList } = useSuspenseQuery(accountListQueryOptions());
  const navigate = useNavigate();
  const setOpen = AccountDialogStore((store) => store.setOpen);
  const setAccount = AccountDialogStore((store) => store.setAccount);
  const current = accountList.find((account) => account.id === accountId);

  return (
    <DropdownMenu modal={false}>
      <DropdownMenuTrigger asChild>
        <Button variant="outline" className="w-full">
          {current ? <AccountLabel account={current} /> : "Select Account"}
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent className="w-64">
        {accountList.map((account) => (
          <DropdownMenuItem
            key={account.id}
            onSelect={() =>
              void navigate({
                to: "/$accountId",
                params: { accountId: account.id },
              })
            }
          >
            <AccountLabel account={account} />
          </DropdownMenuItem>
        ))}
        <DropdownMenuItem
          onSelect={() => {
            setAccount(undefined);
            setOpen(true);
          }}
        >
          <PlusIcon />
          Create New
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
