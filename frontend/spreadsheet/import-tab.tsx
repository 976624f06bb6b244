import { zodResolver } from "@hookform/resolvers/zod";
import {
  useQuery,
  useQueryClient,
  useSuspenseQuery,
} from "@tanstack/react-query";
import { LoaderCircleIcon } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState } from "react";
import { useForm } from "react-hook-form";
import { toast } from "sonner";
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
import { IMPORT_BOUNDS } from "./import-bounds";
import { startWorkbookSession, type ClosableSession } from "./import-client";
import {
  columnMappingSchema,
  emptyColumnMapping,
  MAPPING_FIELDS,
  type ColumnMapping,
  type ColumnMappingInput,
} from "./import-mapping";
import { ImportReviewDialog } from "./import-review-dialog";
import type { ReviewSummary } from "./import-session";
import { ReadRefusal, type ReadOutcome } from "./read-refusal";

const WORKBOOK_TYPES =
  ".xlsx, application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

/** The cache key of the chosen file's workbook; each chosen file gets a serial of its own. */
const WORKBOOK_KEY = "import-workbook";

/** The chosen file, read by a session of its own. */
interface ChosenFile {
  serial: number;
  session: ClosableSession;
  /** The reading of its list of sheets, started when the file was chosen. */
  opened: Promise<ReadOutcome<string[]>>;
}

/** The value of a read; its refusal is thrown, for the query cache to hold as the failure. */
function valueOf<T>(outcome: ReadOutcome<T>): T {
  if ("refusal" in outcome) throw new ReadRefusal(outcome.refusal);
  return outcome.value;
}

/** What a failed read says: its refusal, or else that the file is no workbook. */
const readProblem = (failure: Error) =>
  failure instanceof ReadRefusal
    ? failure.message
    : ReadRefusal.notWorkbook().message;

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
  // A file refused before its workbook is read: too large, or not readable at all.
  const [fileRefusal, setFileRefusal] = useState<string>();
  const [fileInputKey, setFileInputKey] = useState(0);
  const fileSerial = useRef(0);
  const session = useRef<ClosableSession>(undefined);
  const [sheetName, setSheetName] = useState<string>();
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
  // The serial names the file: each chosen file gets one of its own. Its bytes never change
  // under a serial, so a read is never repeated, and a refused read is reported at once.
  // eslint-disable-next-line @tanstack/query/exhaustive-deps
  const workbook = useQuery({
    queryKey: [WORKBOOK_KEY, file?.serial],
    queryFn: async () => valueOf(await file!.opened),
    enabled: file !== undefined,
    staleTime: Infinity,
    retry: false,
  });
  const sheetListed =
    sheetName !== undefined && !!workbook.data?.includes(sheetName);
  const header = useQuery({
    queryKey: [WORKBOOK_KEY, file?.serial, "sheet", sheetName],
    queryFn: async () => valueOf(await file!.session.header(sheetName!)),
    enabled: sheetListed,
    staleTime: Infinity,
    retry: false,
  });

  const options = useMemo(
    () => (sheetListed ? (header.data ?? []) : []),
    [sheetListed, header.data],
  );
  const optionsText = JSON.stringify(options);
  useEffect(() => {
    form.reset(emptyColumnMapping);
  }, [optionsText, form]);

  // The worker of the last chosen file ends with the tab.
  useEffect(() => () => session.current?.close(), []);

  const replaceSession = (next: ClosableSession | undefined) => {
    session.current?.close();
    session.current = next;
  };

  const chooseFile = async (chosen: File | undefined) => {
    fileSerial.current += 1;
    const serial = fileSerial.current;
    setFileRefusal(undefined);
    replaceSession(undefined);
    setFile(undefined);
    if (!chosen) return;
    if (chosen.size > IMPORT_BOUNDS.fileBytes) {
      setFileRefusal(ReadRefusal.fileTooLarge(IMPORT_BOUNDS.fileBytes).message);
      return;
    }
    let bytes: ArrayBuffer;
    try {
      bytes = await chosen.arrayBuffer();
    } catch (failure) {
      console.error(failure);
      if (serial === fileSerial.current) {
        setFileRefusal("The file could not be read.");
      }
      return;
    }
    // Another file was chosen meanwhile.
    if (serial !== fileSerial.current) return;
    const reader = startWorkbookSession();
    replaceSession(reader);
    setFile({ serial, session: reader, opened: reader.open(bytes) });
  };

  const submit = async (mapping: ColumnMapping) => {
    if (!file || sheetName === undefined || !accountId) return;
    try {
      const categories = await queryClient.fetchQuery(
        accountCategoriesQuery(accountId),
      );
      const outcome = await file.session.review(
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
    if (!review || !file) {
      toast.error("Unable to import. Aborted.");
      return;
    }
    if (!accountId) {
      toast.error("Please select an account before proceeding.");
      return;
    }
    setImporting(true);
    try {
      await writeAtomically(await file.session.statements(accountId));
      toast.success("Data has been imported successfully.");
      closeReview();
      setAccountId(undefined);
      replaceSession(undefined);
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
  const readingSheet = header.fetchStatus === "fetching";
  const fileProblem =
    fileRefusal ??
    (workbook.error && !readingWorkbook
      ? readProblem(workbook.error)
      : undefined);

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
                {`${account.name} (${account.currency})`}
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
          {fileProblem && (
            <p className="text-sm text-destructive">{fileProblem}</p>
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
                {workbook.data?.map((name) => (
                  <SelectItem key={name} value={name}>
                    {name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            {(readingWorkbook || readingSheet) && (
              <LoaderCircleIcon
                aria-label="Reading the workbook"
                className="size-4 animate-spin"
              />
            )}
          </div>
          {header.error && !readingSheet && (
            <p className="text-sm text-destructive">
              {readProblem(header.error)}
            </p>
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
