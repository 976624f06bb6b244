// The workbook of the file chosen in the import tab: the file's bytes handed to a session of its
// own, its list of sheets, and the header cells of the chosen sheet, each read once through the
// query cache. A file is refused before its bytes are read when it is too large, and at once when
// they cannot be read.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { IMPORT_BOUNDS } from "./import-bounds";
import { startWorkbookSession, type ClosableSession } from "./import-client";
import { ReadRefusal, type ReadOutcome } from "./workbook-reader/read-refusal";

/** The first element of the cache keys of the chosen file's workbook. */
export const WORKBOOK_KEY = "import-workbook";

/** The chosen file, read by a session of its own. */
interface ChosenFile {
  /** Each chosen file gets one of its own, which names its reads in the cache. */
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

/** What the tab says of a sheet that offers no column to map. */
const NO_COLUMN_NAMES = "The sheet's first row holds no column names.";

/** What a failed read says: its refusal, or else that the file is no workbook. */
const readProblem = (failure: Error) =>
  failure instanceof ReadRefusal
    ? failure.message
    : ReadRefusal.notWorkbook().message;

export function useChosenWorkbook(sheetName: string | undefined) {
  const [file, setFile] = useState<ChosenFile>();
  // A file refused before its workbook is read: too large, or not readable at all.
  const [fileRefusal, setFileRefusal] = useState<string>();
  const serial = useRef(0);
  const session = useRef<ClosableSession>(undefined);

  // The bytes never change under a serial, so a read is never repeated, and a refused read is
  // reported at once.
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

  // The worker of the last chosen file ends with the tab.
  useEffect(() => () => session.current?.close(), []);

  /** Forgets the chosen file and ends its session; `next` takes its place. */
  const replace = (next?: ChosenFile) => {
    session.current?.close();
    session.current = next?.session;
    setFile(next);
  };

  const choose = async (chosen: File | undefined) => {
    serial.current += 1;
    const mine = serial.current;
    setFileRefusal(undefined);
    replace();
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
      if (mine === serial.current)
        setFileRefusal("The file could not be read.");
      return;
    }
    // Another file was chosen meanwhile.
    if (mine !== serial.current) return;
    const reader = startWorkbookSession();
    replace({ serial: mine, session: reader, opened: reader.open(bytes) });
  };

  const readingWorkbook = workbook.fetchStatus === "fetching";
  const readingSheet = header.fetchStatus === "fetching";
  const sheetProblem = () => {
    if (!sheetListed || readingSheet) return undefined;
    if (header.error) return readProblem(header.error);
    return header.data?.length === 0 ? NO_COLUMN_NAMES : undefined;
  };
  return {
    /** The chosen file's session, once its bytes are read. */
    session: file?.session,
    /** The names of the workbook's sheets, once they are read. */
    sheetNames: file ? workbook.data : undefined,
    /** The chosen sheet's header cells; none until they are read, or when it has no such sheet. */
    header: (sheetListed && header.data) || [],
    readingWorkbook: file !== undefined && readingWorkbook,
    readingSheet: sheetListed && readingSheet,
    /** Why the file cannot be imported, once that is known. */
    fileProblem:
      fileRefusal ??
      (file && workbook.error && !readingWorkbook
        ? readProblem(workbook.error)
        : undefined),
    /** Why the chosen sheet cannot be imported, once that is known. */
    sheetProblem: sheetProblem(),
    choose,
    /** Forgets the chosen file. */
    clear: () => replace(),
  };
}
