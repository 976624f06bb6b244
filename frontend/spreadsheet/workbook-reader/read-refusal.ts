// Why a picked file is not imported, in the words the import tab shows.

const count = (number: number) => number.toLocaleString("en-US");
const megabytes = (bytes: number) => `${count(bytes / 1_000_000)} MB`;

/**
 * A workbook that the reader refuses, with the message for the user. Thrown where the reading
 * stops, deep in a stream of bytes or of XML, and turned into a value where the reading was asked
 * for (`readOutcome`).
 */
export class ReadRefusal extends Error {
  static notWorkbook() {
    return new ReadRefusal("The file could not be read as an xlsx workbook.");
  }

  static fileTooLarge(bound: number) {
    return new ReadRefusal(
      `The file is too large to import (more than ${megabytes(bound)}).`,
    );
  }

  static partTooLarge(bound: number) {
    return new ReadRefusal(
      `The file is too large to import (a part of it unpacks to more than ${megabytes(bound)}).`,
    );
  }

  static tooManyRows(bound: number) {
    return new ReadRefusal(
      `The sheet is too large to import (more than ${count(bound)} rows).`,
    );
  }

  static tooManyTexts(bound: number) {
    return new ReadRefusal(
      `The file is too large to import (it holds more than ${count(bound)} different texts).`,
    );
  }

  static tooManyHeaderCells(bound: number) {
    return new ReadRefusal(
      `The sheet is too large to import (its first row holds more than ${count(bound)} cells).`,
    );
  }

  static tooManyMerges(bound: number) {
    return new ReadRefusal(
      `The sheet is too large to import (more than ${count(bound)} merged ranges).`,
    );
  }
}

/** The outcome of a read: its value, or the message of its refusal. */
export type ReadOutcome<T> = { value: T } | { refusal: string };

/** Runs a read; a refusal becomes a value, any other failure stays a failure. */
export async function readOutcome<T>(
  read: () => Promise<T>,
): Promise<ReadOutcome<T>> {
  try {
    return { value: await read() };
  } catch (failure) {
    if (failure instanceof ReadRefusal) return { refusal: failure.message };
    throw failure;
  }
}

/** Runs `run`; answers the message of its refusal, if it refuses, and passes any other failure on. */
export function refusalOf(run: () => void): string | undefined {
  try {
    run();
    return undefined;
  } catch (failure) {
    if (failure instanceof ReadRefusal) return failure.message;
    throw failure;
  }
}
