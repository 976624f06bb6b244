import { createId } from "@paralleldrive/cuid2";
import * as ExcelJS from "exceljs";
import { afterAll, beforeAll, expect, it, vi } from "vitest";
import { SqlDatabase } from "@/storage/sql-client";
import {
  describeWithSqlService,
  startSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { columnMappingSchema } from "./import-mapping";
import { IMPORT_BOUNDS } from "./import-bounds";
import { buildReview } from "./import-review";
import { prepareRows } from "./import-ledger";
import { importStatements } from "./import-statements";
import { importInserts } from "./import-write";
import { readOutcome } from "./workbook-reader/read-refusal";
import { WorkbookReader } from "./workbook-reader/workbook-reader";

// Mutated workbooks through the whole import: reading, the header cells, the review and the
// write. A file that cannot be read is refused as a whole; one that can is imported exactly as
// its review says; either way nothing throws past the import and no other row changes.

const CASES = 400;
const SEED = 20261217;

/** A small deterministic generator (mulberry32), so a failing case can be replayed. */
function random(seed: number) {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

async function sample(compression: "STORE" | "DEFLATE"): Promise<Uint8Array> {
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet("Data");
  sheet.addRow([
    "Title",
    "Date",
    "Amount",
    "Category",
    "Subcategory",
    "Temporary",
  ]);
  for (let i = 0; i < 12; i += 1) {
    const row = sheet.addRow([
      i % 5 === 0 ? { richText: [{ text: `Rich ${i}` }] } : `Row ${i}`,
      new Date(Date.UTC(2024, 2, 1 + i)),
      i % 4 === 0 ? { formula: `${i}*2`, result: i * 2 } : i - 5.25,
      ["Food", "Home", null][i % 3],
      ["Lunch", null][i % 2],
      ["yes", "No", true][i % 3],
    ]);
    row.getCell(2).numFmt = "mm-dd-yy";
  }
  const bytes = await workbook.xlsx.writeBuffer({ zip: { compression } });
  return new Uint8Array(bytes);
}

// Characters swapped only within their class: the package and, where its parts are stored
// uncompressed, mostly the XML stay whole while values, styles and references change.
const CLASSES = [
  "0123456789",
  "abcdefghijklmnopqrstuvwxyz",
  "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
];

function mutate(bytes: Uint8Array, next: () => number): Uint8Array {
  const pick = (n: number) => Math.floor(next() * n);
  const copy = Uint8Array.from(bytes);
  switch (pick(6)) {
    case 0: // flip a few bytes
      for (let i = 0, n = 1 + pick(8); i < n; i += 1)
        copy[pick(copy.length)] ^= 1 + pick(255);
      return copy;
    case 1: // cut the file short
      return copy.slice(0, pick(copy.length));
    case 2: {
      // overwrite a run with one byte
      const at = pick(copy.length);
      copy.fill(pick(256), at, at + 1 + pick(64));
      return copy;
    }
    case 3: {
      // repeat a slice somewhere else
      const from = pick(copy.length);
      const slice = copy.slice(from, from + 1 + pick(256));
      const at = pick(copy.length);
      return Uint8Array.from([
        ...copy.slice(0, at),
        ...slice,
        ...copy.slice(at),
      ]);
    }
    default:
      for (let i = 0, n = 1 + pick(4); i < n; i += 1) {
        const at = pick(copy.length);
        const kind = CLASSES.find((chars) =>
          chars.includes(String.fromCharCode(copy[at])),
        );
        if (kind) copy[at] = kind.charCodeAt(pick(kind.length));
      }
      return copy;
  }
}

describeWithSqlService("mutated workbooks", () => {
  let service: SqlService;
  let database: SqlDatabase;

  vi.setConfig({ testTimeout: 600_000 });

  beforeAll(async () => {
    service = await startSqlService();
    database = await SqlDatabase.load("sqlite:app.db", service.invoke);
    for (const id of ["acc", "other"]) {
      await database.execute(
        'insert into "accounts" ("id", "name", "currency") values (?, ?, ?)',
        [id, id, "EUR"],
      );
    }
    await database.execute(
      `insert into "categories" ("id", "name", "account_id") values ('food', 'Food', 'acc')`,
    );
    await database.execute(
      `insert into "transactions" ("id", "title", "date", "is_temporary", "amount", "balance", "order", "account_id") values ('theirs', 'Theirs', 1709251200, 0, 1, 1, 0, 'other')`,
    );
  });

  afterAll(async () => {
    await service.stop();
  });

  const table = (name: string) =>
    database.select(`select * from "${name}" order by "id"`);
  const otherRows = () =>
    database.select(
      `select * from "transactions" where "account_id" <> 'acc' order by "id"`,
    );

  it(`${CASES} mutations are refused whole or imported as reviewed`, async () => {
    const next = random(SEED);
    const samples = [await sample("STORE"), await sample("DEFLATE")];
    const mapping = columnMappingSchema.parse({
      title: "1",
      date: "2",
      amount: "3",
      description: "",
      payee: "",
      category: "4",
      subCategory: "5",
      isTemporary: "6",
    });
    const theirs = await otherRows();
    const outcomes = { unreadable: 0, refused: 0, imported: 0 };
    for (let i = 0; i < CASES; i += 1) {
      const bytes = mutate(samples[i % 2], next);
      const label = `case ${i} of seed ${SEED}`;
      // A refusal is an answer; anything else thrown fails the test.
      const opened = await readOutcome(() =>
        WorkbookReader.open(bytes.slice(), IMPORT_BOUNDS),
      );
      if ("refusal" in opened) {
        outcomes.unreadable += 1;
        continue;
      }
      const workbook = opened.value;
      // What the tab reads, for every sheet a user could choose.
      const sheets = await Promise.all(
        workbook.sheetNames.map((name) =>
          readOutcome(async () => workbook.sheet(name)),
        ),
      );
      const categories = await database.select(
        `select "id", "name" from "categories" where "account_id" = 'acc'`,
      );
      const known = categories.map((row) => ({
        id: String(row.id),
        name: String(row.name),
        subCategories: [],
      }));
      const reviews = [];
      for (const sheet of sheets) {
        reviews.push(
          buildReview(
            "value" in sheet ? sheet.value : undefined,
            mapping,
            known,
            createId,
          ),
        );
      }
      const outcome = reviews[0];
      if ("refusal" in outcome) {
        outcomes.refused += 1;
        continue;
      }
      const categoriesBefore = await table("categories");
      await database.batch(
        importStatements(importInserts(outcome.review, "acc", createId), "acc"),
      );
      outcomes.imported += 1;
      const stored = await database.select(
        `select "title", "date", "amount", "balance", "category_id" from "transactions" where "account_id" = 'acc' order by "date", "order"`,
      );
      const expected = prepareRows(outcome.review.transactions, createId).map(
        (row) => ({
          title: row.title,
          date: Math.floor(row.date.getTime() / 1000),
          amount: row.amount,
          balance: row.balance,
          category_id: row.categoryId,
        }),
      );
      expect(stored, label).toEqual(expected);
      expect((await table("categories")).length, label).toBe(
        categoriesBefore.length + outcome.review.newCategories.size,
      );
      expect(await otherRows(), label).toEqual(theirs);
    }
    // The corpus reaches every outcome, or it tests less than it claims.
    expect(outcomes.unreadable).toBeGreaterThan(0);
    expect(outcomes.refused + outcomes.imported).toBeGreaterThan(0);
    expect(outcomes.imported).toBeGreaterThan(0);
  });
});
