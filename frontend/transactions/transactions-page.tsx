import { useQuery, useQueryClient } from "@tanstack/react-query";
import {
  AlertCircleIcon,
  LoaderCircleIcon,
  PlusIcon,
  RefreshCwIcon,
} from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { useRouteAccountId } from "@/categories/route-account";
import { Alert, AlertDescription, AlertTitle } from "@/ui/alert";
import { Button } from "@/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/ui/tooltip";
import { recomputeBalance } from "./ledger";
import { TransactionDialogStore } from "./transaction-dialog-store";
import { TransactionFilter } from "./transaction-filter";
import {
  defaultTransactionFilters,
  type TransactionFilterValues,
} from "./transaction-filters";
import { routeAccountQuery, transactionListQuery } from "./transaction-queries";
import { TransactionsTable } from "./transactions-table";

function RecomputeButton({
  accountId,
  count,
}: {
  accountId: string;
  count: number;
}) {
  const queryClient = useQueryClient();
  const [running, setRunning] = useState(false);

  const recompute = async () => {
    setRunning(true);
    try {
      await recomputeBalance(accountId);
    } catch {
      toast.error("An error occurred while trying to recompute balance.");
      return;
    } finally {
      setRunning(false);
    }
    toast.success("Balance has been recomputed.");
    void queryClient.invalidateQueries();
  };

  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button
          variant="outline"
          loading={running}
          onClick={() => void recompute()}
        >
          {!running && <RefreshCwIcon />}
          Recompute Balance
        </Button>
      </TooltipTrigger>
      <TooltipContent>{count} record(s)</TooltipContent>
    </Tooltip>
  );
}

/** The transactions of one account under the applied filter. */
export function TransactionsView({ accountId }: { accountId: string }) {
  const [filters, setFilters] = useState<TransactionFilterValues>(
    defaultTransactionFilters,
  );
  // The route's loader starts both reads at every visit, as the navigation starts: read again
  // when the page mounts, a list read by then would be read twice.
  const list = useQuery({
    ...transactionListQuery(accountId, filters),
    refetchOnMount: false,
  });
  const account = useQuery({
    ...routeAccountQuery(accountId),
    refetchOnMount: false,
  });

  const addNew = () => {
    const { setTransaction, setOpen } = TransactionDialogStore.getState();
    setTransaction(undefined);
    setOpen(true);
  };

  let body;
  if (list.isPending || account.isPending) {
    body = (
      <LoaderCircleIcon
        className="size-8 animate-spin text-muted-foreground"
        aria-label="Loading"
      />
    );
  } else if (list.isError || account.isError || !account.data) {
    body = (
      <Alert variant="destructive" className="max-w-md">
        <AlertCircleIcon />
        <AlertTitle>An error occurred.</AlertTitle>
        <AlertDescription>Unable to retrieve transactions.</AlertDescription>
      </Alert>
    );
  } else {
    body = (
      <TransactionsTable transactions={list.data} account={account.data} />
    );
  }

  return (
    <div className="flex h-full flex-col gap-4 p-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h1 className="text-2xl font-bold">Transactions</h1>
        <div className="flex items-center gap-2">
          <RecomputeButton
            accountId={accountId}
            count={list.isError ? 0 : (list.data?.length ?? 0)}
          />
          <TransactionFilter
            transactionFilters={filters}
            setTransactionFilters={setFilters}
          />
          <Button onClick={addNew}>
            <PlusIcon />
            Add New
          </Button>
        </div>
      </div>
      <div className="flex min-h-0 flex-1 items-center justify-center">
        {body}
      </div>
    </div>
  );
}

function TransactionsPage() {
  const accountId = useRouteAccountId();
  return <TransactionsView accountId={accountId} />;
}

export const component = TransactionsPage;
