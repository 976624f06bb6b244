import { zodResolver } from "@hookform/resolvers/zod";
import {
  useQuery,
  useQueryClient,
  useSuspenseQuery,
} from "@tanstack/react-query";
import { LoaderCircleIcon } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { useForm } from "react-hook-form";
import { toast } from "sonner";
import { AccountLabel } from "@/accounts/account-label";
import { accountListQueryOptions } from "@/accounts/account-queries";
import { accountCategoriesQuery } from "@/categories/category-queries";
import { writeAtomically } from "@/storage";
import { Button } from "@/ui/button";
import {
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
} from "@/ui/card";
import { Form } from "@/ui/form";
import { Input } from "@/ui/input";
import { Label } from "@/ui/label";
import {
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/ui/select";
import { useChosenWorkbook, WORKBOOK_KEY } from "./chosen-workbook";
import { ColumnSelectField } from "./column-select-field";
import { columnMappingSchema } from "./import-mapping";
import {
  emptyColumnMapping,
  MAPPING_FIELDS,
  type ColumnMapping,
  type ColumnMappingInput,
} from "./mapping-fields";
import { ImportReviewDialog } from "./import-review-dialog";
import { importStatements } from "./import-statements";
import type { ReviewSummary } from "./import-session";

const WORKBOOK_TYPES =
  ".xlsx, application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

/**
 * The settings page's import tab: an account, a workbook and one of its sheets, the mapping of
 * the sheet's columns to transaction fields, and a review before the account's transactions are
 * replaced by the sheet's valid rows.
 */
export function ImportTab() {
  const ids = { account: useId(), file: useId(), sheet: useId() };
  const queryClient = useQueryClient();
  const { data: accounts } = useSuspenseQuery(accountListQueryOptions());
  const [accountId, setAccountId] = useState<string>();
  const [fileInputKey, setFileInputKey] = useState(0);
  const [sheetName, setSheetName] = useState<string>();
  const workbook = useChosenWorkbook(sheetName);
  const [review, setReview] = useState<ReviewSummary>();
  const [reviewOpen, setReviewOpen] = useState(false);
  const [importing, setImporting] = useState(false);
  const form = useForm<ColumnMappingInput, unknown, ColumnMapping>({
    resolver: zodResolver(columnMappingSchema),
    defaultValues: emptyColumnMapping,
  });

  // Loaded as soon as an account is chosen; the submit reads it afresh through the cache.
  useQuery({
    ...accountCategoriesQuery(accountId ?? ""),
    enabled: !!accountId,
  });

  const options = workbook.header;
  const optionsText = JSON.stringify(options);
  useEffect(() => {
    form.reset(emptyColumnMapping);
  }, [optionsText, form]);

  const submit = async (mapping: ColumnMapping) => {
    const session = workbook.session;
    if (!session || sheetName === undefined || !accountId) return;
    try {
      const categories = await queryClient.fetchQuery(
        accountCategoriesQuery(accountId),
      );
      const outcome = await session.review(
        sheetName,
        mapping,
        categories.map(({ id, name, subCategories }) => ({
          id,
          name,
          subCategories: subCategories.map((sub) => ({
            id: sub.id,
            name: sub.name,
          })),
        })),
      );
      if ("refusal" in outcome) {
        toast.error(outcome.refusal);
        return;
      }
      setReview(outcome.value);
      setReviewOpen(true);
    } catch (failure) {
      console.error(failure);
      toast.error("Something went wrong while trying to import.");
    }
  };

  const closeReview = () => {
    setReviewOpen(false);
    setReview(undefined);
  };

  const runImport = async () => {
    if (!review || !workbook.session) {
      toast.error("Unable to import. Aborted.");
      return;
    }
    if (!accountId) {
      toast.error("Please select an account before proceeding.");
      return;
    }
    setImporting(true);
    try {
      const inserts = await workbook.session.inserts(accountId);
      await writeAtomically(importStatements(inserts, accountId));
      toast.success("Data has been imported successfully.");
      closeReview();
      setAccountId(undefined);
      workbook.clear();
      setFileInputKey((key) => key + 1);
      setSheetName(undefined);
      form.reset(emptyColumnMapping);
    } catch (failure) {
      console.error(failure);
      toast.error("Something went wrong while trying to import.");
      closeReview();
    } finally {
      setImporting(false);
      // Everything the database holds; the workbook read from the file stays as it is.
      void queryClient.invalidateQueries({
        predicate: (query) => query.queryKey[0] !== WORKBOOK_KEY,
      });
    }
  };

  return (
    <div className="flex flex-col gap-4">
      <h2 className="text-xl font-semibold">Import</h2>
      <div className="grid max-w-96 gap-2">
        <Label htmlFor={ids.account}>Account</Label>
        <Select value={accountId ?? ""} onValueChange={setAccountId}>
          <SelectTrigger id={ids.account} className="w-full">
            <SelectValue placeholder="Select an account" />
          </SelectTrigger>
          <SelectContent>
            {accounts.map((account) => (
              <SelectItem key={account.id} value={account.id}>
                <AccountLabel account={account} />
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      {accountId && (
        <div className="grid max-w-96 gap-2">
          <Label htmlFor={ids.file}>Select an xlsx file</Label>
          <Input
            key={fileInputKey}
            id={ids.file}
            type="file"
            accept={WORKBOOK_TYPES}
            onChange={(event) => void workbook.choose(event.target.files?.[0])}
          />
          {workbook.fileProblem && (
            <p className="text-sm text-destructive">{workbook.fileProblem}</p>
          )}
        </div>
      )}
      {(workbook.readingWorkbook || workbook.sheetNames) && (
        <div className="grid max-w-96 gap-2">
          <Label htmlFor={ids.sheet}>Sheet</Label>
          <div className="flex items-center gap-2">
            <Select
              value={sheetName ?? ""}
              onValueChange={setSheetName}
              disabled={workbook.readingWorkbook}
            >
              <SelectTrigger id={ids.sheet} className="w-full">
                <SelectValue placeholder="Select a sheet" />
              </SelectTrigger>
              <SelectContent>
                {workbook.sheetNames?.map((name) => (
                  <SelectItem key={name} value={name}>
                    {name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            {(workbook.readingWorkbook || workbook.readingSheet) && (
              <LoaderCircleIcon
                aria-label="Reading the workbook"
                className="size-4 animate-spin"
              />
            )}
          </div>
          {workbook.sheetProblem && (
            <p className="text-sm text-destructive">{workbook.sheetProblem}</p>
          )}
        </div>
      )}
      {options.length > 0 && (
        <Form {...form}>
          <form
            className="flex flex-col gap-4"
            onSubmit={(event) => void form.handleSubmit(submit)(event)}
          >
            <Card className="max-w-96">
              <CardHeader>
                <CardTitle>Column Mapping</CardTitle>
                <CardDescription>
                  Map columns in the Excel sheet
                </CardDescription>
              </CardHeader>
              <CardContent className="grid gap-4">
                {MAPPING_FIELDS.map((field) => (
                  <ColumnSelectField
                    key={field.name}
                    form={form}
                    name={field.name}
                    label={field.label}
                    options={options}
                    optional={field.optional}
                  />
                ))}
              </CardContent>
            </Card>
            <Button className="w-96" loading={form.formState.isSubmitting}>
              Confirm
            </Button>
          </form>
        </Form>
      )}
      <ImportReviewDialog
        open={reviewOpen}
        review={review}
        importing={importing}
        onCancel={closeReview}
        onConfirm={() => void runImport()}
      />
    </div>
  );
}
