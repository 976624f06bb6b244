import { zodResolver } from "@hookform/resolvers/zod";
import { useQueryClient } from "@tanstack/react-query";
import { InfoIcon } from "lucide-react";
import { Suspense, useEffect, useState } from "react";
import { useForm, useWatch } from "react-hook-form";
import { toast } from "sonner";
import { appDb } from "@/storage";
import { Button } from "@/ui/button";
import {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/ui/dialog";
import {
  Form,
  FormControl,
  FormField,
  FormItem,
  FormLabel,
  FormMessage,
} from "@/ui/form";
import { Input } from "@/ui/input";
import { Switch } from "@/ui/switch";
import { Textarea } from "@/ui/textarea";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/ui/tooltip";
import { CategoryPicker } from "./category-picker";
import { DatePicker, dayFieldChange } from "./date-picker";
import { addTransaction, editTransaction, startOfLocalDay } from "./ledger";
import type { TransactionFormValues } from "./ledger-operations";
import { refreshTransactionLists } from "./list-refresh";
import { TitleAutocomplete } from "./title-autocomplete";
import { TransactionDialogStore } from "./transaction-dialog-store";
import {
  newTransactionInput,
  transactionFormSchema,
  transactionInput,
  type TransactionFormInput,
} from "./transaction-form";

/** An optional text field: emptying it stores null, never an empty text. */
const optionalText = (text: string) => (text === "" ? null : text);

/**
 * The one dialog that adds a transaction to the account, or edits the one in the store. Closing
 * it keeps what was typed; the form is filled afresh only when the store's transaction changes
 * and after a save.
 */
export function TransactionDialog({ accountId }: { accountId: string }) {
  const { open, setOpen, transaction, setTransaction } =
    TransactionDialogStore();
  const queryClient = useQueryClient();
  // A new transaction's day is fixed when the dialog is set up, also past midnight.
  const [defaults] = useState(() => newTransactionInput(startOfLocalDay()));
  const form = useForm<TransactionFormInput, unknown, TransactionFormValues>({
    resolver: zodResolver(transactionFormSchema),
    defaultValues: transaction ? transactionInput(transaction) : defaults,
    shouldFocusError: false,
  });
  const { reset } = form;

  useEffect(() => {
    reset(transaction ? transactionInput(transaction) : defaults);
  }, [transaction, defaults, reset]);

  const save = async (values: TransactionFormValues) => {
    try {
      if (transaction) await editTransaction(transaction, values, accountId);
      else await addTransaction(values, accountId);
    } catch {
      toast.error("An error occurred while trying to add transaction.");
      return;
    }
    // Only the rows of the earliest day the save touched, and of later days, can have changed.
    // Their reread goes out first, so that it runs while the dialog closes.
    const touched =
      transaction && transaction.date < values.date
        ? transaction.date
        : values.date;
    void refreshTransactionLists(queryClient, appDb, accountId, touched);
    toast.success(
      transaction
        ? "Transaction has been updated"
        : "Transaction has been added.",
    );
    setOpen(false);
    setTransaction(undefined);
    reset(defaults);
  };

  const [categoryId, subCategoryId] = useWatch({
    control: form.control,
    name: ["categoryId", "subCategoryId"],
  });
  const { errors } = form.formState;
  const verb = transaction ? "Edit" : "Add";
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{verb} Transaction</DialogTitle>
          <DialogDescription>
            {transaction
              ? "Update an existing transaction"
              : "Create a new transaction"}
          </DialogDescription>
        </DialogHeader>
        <Form {...form}>
          <form
            className="grid gap-4"
            onSubmit={(event) => void form.handleSubmit(save)(event)}
          >
            <FormField
              control={form.control}
              name="title"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Title</FormLabel>
                  <FormControl>
                    <TitleAutocomplete
                      value={field.value}
                      onChange={field.onChange}
                    />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <div className="grid grid-cols-2 items-start gap-4">
              <FormField
                control={form.control}
                name="date"
                render={({ field }) => (
                  <DatePicker
                    label="Date"
                    placeholder="Select a date"
                    value={field.value}
                    onChange={dayFieldChange(field.onChange)}
                  />
                )}
              />
              <Suspense>
                <CategoryPicker
                  selectedCategoryId={categoryId}
                  selectedSubcategoryId={subCategoryId}
                  onSelect={({ categoryId, subCategoryId }) => {
                    const revalidate = form.formState.isSubmitted;
                    form.setValue("categoryId", categoryId, {
                      shouldValidate: revalidate,
                    });
                    form.setValue("subCategoryId", subCategoryId, {
                      shouldValidate: revalidate,
                    });
                  }}
                  errorMessage={
                    errors.subCategoryId?.message ?? errors.categoryId?.message
                  }
                />
              </Suspense>
            </div>
            <FormField
              control={form.control}
              name="amount"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Amount</FormLabel>
                  <FormControl>
                    <Input
                      placeholder="Amount (Enter negative numbers for expenses)"
                      {...field}
                    />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <FormField
              control={form.control}
              name="payee"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Payee (Optional)</FormLabel>
                  <FormControl>
                    <Input
                      {...field}
                      value={field.value ?? ""}
                      onChange={(event) =>
                        field.onChange(optionalText(event.target.value))
                      }
                    />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <FormField
              control={form.control}
              name="isTemporary"
              render={({ field }) => (
                <FormItem className="flex items-center justify-between rounded-lg border p-3">
                  <div className="flex items-center gap-2">
                    <FormLabel>Mark as temporary transaction</FormLabel>
                    <Tooltip>
                      <TooltipTrigger
                        type="button"
                        aria-label="About temporary transactions"
                      >
                        <InfoIcon className="size-4" />
                      </TooltipTrigger>
                      <TooltipContent>
                        Temporary transactions are not counted when creating
                        widgets, but will still reflect in the balance.
                      </TooltipContent>
                    </Tooltip>
                  </div>
                  <FormControl>
                    <Switch
                      checked={field.value}
                      onCheckedChange={field.onChange}
                    />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <FormField
              control={form.control}
              name="description"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Description (Optional)</FormLabel>
                  <FormControl>
                    <Textarea
                      rows={4}
                      placeholder="Description"
                      className="field-sizing-fixed resize-none"
                      {...field}
                      value={field.value ?? ""}
                      onChange={(event) =>
                        field.onChange(optionalText(event.target.value))
                      }
                    />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <DialogFooter>
              <DialogClose asChild>
                <Button variant="outline">Cancel</Button>
              </DialogClose>
              <Button loading={form.formState.isSubmitting}>Save</Button>
            </DialogFooter>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}
