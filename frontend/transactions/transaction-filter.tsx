import { zodResolver } from "@hookform/resolvers/zod";
import { FunnelIcon } from "lucide-react";
import { Suspense, useEffect, useState } from "react";
import { useForm } from "react-hook-form";
import { CategoryMultiSelect } from "@/categories/category-multi-select";
import { Badge } from "@/ui/badge";
import { Button } from "@/ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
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
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/ui/select";
import { Textarea } from "@/ui/textarea";
import { DatePicker, dayFieldChange } from "./date-picker";
import {
  countActiveFilters,
  transactionFilterInput,
  transactionFilterSchema,
  type TransactionFilterInput,
} from "./transaction-filter-values";
import {
  defaultTransactionFilters,
  type TransactionFilterValues,
} from "./transaction-filters";

const temporaryChoices = { any: null, yes: true, no: false } as const;
type TemporaryChoice = keyof typeof temporaryChoices;
const temporaryChoice = (flag: boolean | null): TemporaryChoice =>
  flag === null ? "any" : flag ? "yes" : "no";

/** A field whose emptied text stores null. */
const textOrNull = (text: string) => (text === "" ? null : text);

/**
 * The "Filter" button with the count of applied values, and its dialog. The form follows the
 * applied filter; what is typed and not submitted stays for the next opening.
 */
export function TransactionFilter({
  transactionFilters,
  setTransactionFilters,
}: {
  transactionFilters: TransactionFilterValues;
  setTransactionFilters: (filters: TransactionFilterValues) => void;
}) {
  const [open, setOpen] = useState(false);
  const form = useForm<
    TransactionFilterInput,
    unknown,
    TransactionFilterValues
  >({
    resolver: zodResolver(transactionFilterSchema),
    defaultValues: transactionFilterInput(defaultTransactionFilters),
    shouldFocusError: false,
  });
  const { reset } = form;

  useEffect(() => {
    reset(transactionFilterInput(transactionFilters));
  }, [transactionFilters, reset]);

  const apply = (filters: TransactionFilterValues) => {
    setTransactionFilters(filters);
    setOpen(false);
  };

  const active = countActiveFilters(transactionFilters);
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>
        <Button variant="outline" className="relative">
          <FunnelIcon />
          Filter
          {active > 0 && (
            <Badge
              data-slot="filter-count"
              className="absolute top-0 right-0 size-5 translate-x-1/2 -translate-y-1/2 rounded-full p-0"
            >
              {active}
            </Badge>
          )}
        </Button>
      </DialogTrigger>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Filter Transactions</DialogTitle>
          <DialogDescription className="sr-only">
            Filter Transactions
          </DialogDescription>
        </DialogHeader>
        <Form {...form}>
          <form
            className="grid gap-4"
            onSubmit={(event) => void form.handleSubmit(apply)(event)}
          >
            <FormField
              control={form.control}
              name="title"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Title</FormLabel>
                  <FormControl>
                    <Input
                      placeholder="Title"
                      {...field}
                      value={field.value ?? ""}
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
                  <FormLabel>Description</FormLabel>
                  <FormControl>
                    <Textarea
                      rows={4}
                      placeholder="Description"
                      className="field-sizing-fixed resize-none"
                      {...field}
                      value={field.value ?? ""}
                      onChange={(event) =>
                        field.onChange(textOrNull(event.target.value))
                      }
                    />
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
            <div className="grid grid-cols-2 items-start gap-4">
              <FormField
                control={form.control}
                name="startDate"
                render={({ field }) => (
                  <DatePicker
                    label="Start Date"
                    placeholder="Select a date"
                    value={field.value}
                    onChange={dayFieldChange(field.onChange)}
                  />
                )}
              />
              <FormField
                control={form.control}
                name="endDate"
                render={({ field }) => (
                  <DatePicker
                    label="End Date"
                    placeholder="Select a date"
                    value={field.value}
                    onChange={dayFieldChange(field.onChange)}
                  />
                )}
              />
            </div>
            <FormField
              control={form.control}
              name="payee"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>Payee</FormLabel>
                  <FormControl>
                    <Input
                      placeholder="Payee"
                      {...field}
                      value={field.value ?? ""}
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
                <FormItem>
                  <FormLabel>Temporary Transaction</FormLabel>
                  <Select
                    value={temporaryChoice(field.value)}
                    onValueChange={(choice) =>
                      field.onChange(
                        temporaryChoices[choice as TemporaryChoice],
                      )
                    }
                  >
                    <FormControl>
                      <SelectTrigger className="w-full">
                        <SelectValue />
                      </SelectTrigger>
                    </FormControl>
                    <SelectContent>
                      <SelectItem value="any">Any</SelectItem>
                      <SelectItem value="yes">Yes</SelectItem>
                      <SelectItem value="no">No</SelectItem>
                    </SelectContent>
                  </Select>
                  <FormMessage />
                </FormItem>
              )}
            />
            <div className="grid grid-cols-2 items-start gap-4">
              {(["minAmount", "maxAmount"] as const).map((name) => (
                <FormField
                  key={name}
                  control={form.control}
                  name={name}
                  render={({ field }) => {
                    const label =
                      name === "minAmount" ? "Min Amount" : "Max Amount";
                    return (
                      <FormItem>
                        <FormLabel>{label}</FormLabel>
                        <FormControl>
                          <Input
                            placeholder={label}
                            {...field}
                            value={field.value ?? ""}
                            onChange={(event) =>
                              field.onChange(textOrNull(event.target.value))
                            }
                          />
                        </FormControl>
                        <FormMessage />
                      </FormItem>
                    );
                  }}
                />
              ))}
            </div>
            <FormField
              control={form.control}
              name="categoryIds"
              render={({ field }) => (
                <Suspense>
                  <CategoryMultiSelect
                    selectedIds={field.value ?? []}
                    onSelectChange={(id, checked) => {
                      const others = (field.value ?? []).filter(
                        (chosen) => chosen !== id,
                      );
                      const ids = checked ? [...others, id] : others;
                      field.onChange(ids.length > 0 ? ids : null);
                    }}
                  />
                </Suspense>
              )}
            />
            <DialogFooter>
              <Button
                type="button"
                variant="outline"
                onClick={() =>
                  reset(transactionFilterInput(defaultTransactionFilters))
                }
              >
                Clear
              </Button>
              <Button>Submit</Button>
            </DialogFooter>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}
