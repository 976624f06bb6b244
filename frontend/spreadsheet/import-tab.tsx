import { zodResolver } from "@hookform/resolvers/zod";
import { createId } from "@paralleldrive/cuid2";
import {
  useQuery,
  useQueryClient,
  useSuspenseQuery,
} from "@tanstack/react-query";
import { LoaderCircleIcon } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState } from "react";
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
import { ColumnSelectField } from "./column-select-field";
import {
  columnMappingSchema,
  emptyColumnMapping,
  MAPPING_FIELDS,
  type ColumnMapping,
  type ColumnMappingInput,
} from "./import-mapping";
import { buildReview, headerOptions, type ImportReview } from "./import-review";
import { ImportReviewDialog } from "./import-review-dialog";
import { readWorkbook } from "./import-workbook";
import { importStatements } from "./import-write";

const WORKBOOK_TYPES =
  ".xlsx, application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

/** The cache key of the chosen file's workbook; each chosen file gets a serial of its own. */
const WORKBOOK_KEY = "import-workbook";

interface ChosenFile {
  bytes: ArrayBuffer;
  serial: number;
}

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
  const [file, setFile] = useState<ChosenFile>();
  const [fileInputKey, setFileInputKey] = useState(0);
  const fileSerial = useRef(0);
  const [sheetName, setSheetName] = useState<string>();
  const [review, setReview] = useState<ImportReview>();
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
  // The serial names the bytes: each chosen file gets one of its own.
  // eslint-disable-next-line @tanstack/query/exhaustive-deps
  const workbook = useQuery({
    queryKey: [WORKBOOK_KEY, file?.serial],
    queryFn: () => readWorkbook(file?.bytes ?? new ArrayBuffer(0)),
    enabled: file !== undefined,
    // The bytes never change under a serial: reading them again finds the same workbook, and a
    // failed read fails again, so it is reported at once rather than retried.
    staleTime: Infinity,
    retry: false,
  });

  const sheet = workbook.data?.worksheets.find(
    (each) => each.name === sheetName,
  );
  const options = useMemo(() => (sheet ? headerOptions(sheet) : []), [sheet]);
  const optionsText = JSON.stringify(options);
  useEffect(() => {
    form.reset(emptyColumnMapping);
  }, [optionsText, form]);

  const chooseFile = async (chosen: File | undefined) => {
    if (!chosen) {
      setFile(undefined);
      return;
    }
    const bytes = await chosen.arrayBuffer();
    fileSerial.current += 1;
    setFile({ bytes, serial: fileSerial.current });
  };

  const submit = async (mapping: ColumnMapping) => {
    if (!workbook.data || sheetName === undefined || !accountId) return;
    try {
      const categories = await queryClient.fetchQuery(
        accountCategoriesQuery(accountId),
      );
      const outcome = buildReview(
        workbook.data,
        sheetName,
        mapping,
        categories,
        createId,
      );
      if ("refusal" in outcome) {
        toast.error(outcome.refusal);
        return;
      }
      setReview(outcome.review);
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
    if (!review) {
      toast.error("Unable to import. Aborted.");
      return;
    }
    if (!accountId) {
      toast.error("Please select an account before proceeding.");
      return;
    }
    setImporting(true);
    try {
      await writeAtomically(importStatements(review, accountId, createId));
      toast.success("Data has been imported successfully.");
      closeReview();
      setAccountId(undefined);
      setFile(undefined);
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

  const readingWorkbook = workbook.fetchStatus === "fetching";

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
            onChange={(event) => void chooseFile(event.target.files?.[0])}
          />
          {workbook.isError && !readingWorkbook && (
            <p className="text-sm text-destructive">
              The file could not be read as an xlsx workbook.
            </p>
          )}
        </div>
      )}
      {file && (readingWorkbook || workbook.data) && (
        <div className="grid max-w-96 gap-2">
          <Label htmlFor={ids.sheet}>Sheet</Label>
          <div className="flex items-center gap-2">
            <Select
              value={sheetName ?? ""}
              onValueChange={setSheetName}
              disabled={readingWorkbook}
            >
              <SelectTrigger id={ids.sheet} className="w-full">
                <SelectValue placeholder="Select a sheet" />
              </SelectTrigger>
              <SelectContent>
                {workbook.data?.worksheets.map((each, index) => (
                  <SelectItem key={index} value={each.name}>
                    {each.name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            {readingWorkbook && (
              <LoaderCircleIcon
                aria-label="Reading the workbook"
                className="size-4 animate-spin"
              />
            )}
          </div>
        </div>
      )}
      {sheet && options.length > 0 && (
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
            <Button className="w-96">Confirm</Button>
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
