import { createId } from "@paralleldrive/cuid2";
import { zodResolver } from "@hookform/resolvers/zod";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { eq } from "drizzle-orm";
import { useEffect } from "react";
import { useForm } from "react-hook-form";
import { toast } from "sonner";
import { accounts, appDb, QueryKeys, type Account } from "@/storage";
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
import { AccountDialogStore } from "./account-dialog-store";
import {
  accountFormDefaults,
  accountFormSchema,
  type AccountFormValues,
} from "./account-form";
import { CurrencyCombobox } from "./currency-combobox";

/** Writes the form's values: an update of the edited account, else a new account. */
async function saveAccount(
  values: AccountFormValues,
  edited: Account | undefined,
): Promise<{ createdId?: string }> {
  if (edited) {
    await appDb
      .update(accounts)
      .set({ name: values.name, currency: values.currency })
      .where(eq(accounts.id, edited.id));
    return {};
  }
  const id = createId();
  await appDb
    .insert(accounts)
    .values({ id, name: values.name, currency: values.currency });
  return { createdId: id };
}

/**
 * The window's one dialog for creating an account or changing its name and currency. It stays
 * mounted, and the form lives here rather than in the dialog's content, so closing it keeps what
 * was typed; the form is filled afresh only when the store's account changes.
 */
export function AccountDialog() {
  const { open, setOpen, account, setAccount } = AccountDialogStore();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const form = useForm<AccountFormValues>({
    resolver: zodResolver(accountFormSchema),
    // Mounted on the first opening, possibly for an edit: the fields start with its values.
    defaultValues: account
      ? { name: account.name, currency: account.currency }
      : accountFormDefaults,
  });

  useEffect(() => {
    form.reset(
      account
        ? { name: account.name, currency: account.currency }
        : accountFormDefaults,
    );
  }, [account, form]);

  const save = useMutation({
    mutationFn: ({
      values,
      edited,
    }: {
      values: AccountFormValues;
      edited?: Account;
    }) => saveAccount(values, edited),
    onSuccess: ({ createdId }) => {
      toast.success(
        createdId ? "Account has been created" : "Account info has been saved",
      );
      setOpen(false);
      setAccount(undefined);
      form.reset(accountFormDefaults);
      void queryClient.invalidateQueries({ queryKey: [QueryKeys.account] });
      if (createdId) {
        void navigate({ to: "/$accountId", params: { accountId: createdId } });
      }
    },
    onError: () => {
      toast.error("Unable to create account.");
    },
  });

  const onSubmit = (values: AccountFormValues) =>
    save.mutateAsync({ values, edited: account }).catch(() => {
      // Reported by the error toast; the dialog stays open with the values typed.
    });

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent>
        <Form {...form}>
          <form
            className="grid gap-4"
            onSubmit={(event) => void form.handleSubmit(onSubmit)(event)}
          >
            <DialogHeader>
              <DialogTitle>{account ? "Edit" : "Add"} Account</DialogTitle>
              <DialogDescription>
                {account ? `Edit ${account.name}` : "Create a new account"}
              </DialogDescription>
            </DialogHeader>
            <FormField
              control={form.control}
              name="name"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Account Name</FormLabel>
                  <FormControl>
                    <Input placeholder="Account Name" {...field} />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <FormField
              control={form.control}
              name="currency"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Currency</FormLabel>
                  <CurrencyCombobox
                    ref={field.ref}
                    value={field.value}
                    // Choosing does not validate: a message stays until the next submit.
                    onChoose={(code) => form.setValue("currency", code)}
                  />
                  <FormMessage />
                </FormItem>
              )}
            />
            <DialogFooter>
              <DialogClose asChild>
                <Button variant="outline">Cancel</Button>
              </DialogClose>
              <Button loading={save.isPending}>Save</Button>
            </DialogFooter>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}
