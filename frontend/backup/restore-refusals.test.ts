// @vitest-environment node
import { createId } from "@paralleldrive/cuid2";
import { eq } from "drizzle-orm";
import {
  afterAll,
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import {
  accounts,
  appDb,
  categories,
  connectStorage,
  storedRows,
  subCategories,
  transactions,
} from "@/categories/testing/service-storage";
import { insertWidget } from "@/dashboard/widget-writes";
import { MAX_TEXT_LENGTH } from "@/storage/text-length";
import {
  describeWithSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { addTransaction } from "@/transactions/ledger";
import { formValues } from "@/transactions/testing/ledger-fixture";
import { splitIntoParts } from "./backup-content";
import type { BackupAccount, BackupDocument } from "./backup-schema";
import { backUp, restore } from "./backup-operations";
import { everyRow } from "./testing/every-row";
import {
  accessToken,
  apiHost,
  backupFile,
  stubDrive,
  type MemoryDrive,
} from "./testing/memory-drive";

vi.mock("@/storage", () => import("@/categories/testing/service-storage"));

const day = (n: number) => new Date(2024, 2, 13 + n);
const encode = (text: string) => new TextEncoder().encode(text);

/**
 * Two accounts that share a day, their categories and a sub-category, transactions that use them
 * added through the ledger, and a widget: the records a real backup is made of.
 */
async function putRecords() {
  const main = createId();
  const savings = createId();
  await appDb.insert(accounts).values([
    { id: main, name: "Main", currency: "EUR" },
    { id: savings, name: "Savings", currency: "USD" },
  ]);
  const [food, rent, interest, cafe] = [1, 2, 3, 4].map(() => createId());
  await appDb.insert(categories).values([
    { id: food, name: "Food", icon: null, accountId: main },
    { id: rent, name: "Rent", icon: null, accountId: main },
    { id: interest, name: "Interest", icon: null, accountId: savings },
  ]);
  await appDb.insert(subCategories).values({
    id: cafe,
    name: "Café",
    icon: null,
    categoryId: food,
    accountId: main,
  });
  const added: [
    string,
    string,
    number,
    number,
    string | null,
    string | null,
  ][] = [
    [main, "Bread", 1, -2.5, food, cafe],
    [main, "Salary", 2, 1000, null, null],
    [main, "Rent", 2, -1000, rent, null],
    [savings, "Interest", 2, 3, interest, null],
    [savings, "Deposit", 3, 100, null, null],
  ];
  for (const [account, title, n, amount, categoryId, subCategoryId] of added) {
    await addTransaction(
      formValues(title, day(n), amount, { categoryId, subCategoryId }),
      account,
    );
  }
  await insertWidget(
    main,
    "Spent",
    // In the normal form a backup carries, so that a restore writes it back unchanged.
    {
      type: "Card",
      filters: [],
      convertToAbsolute: false,
      displayValue: "Sum",
      sortByColumns: [],
    },
    { x: 0, y: 0 },
  );
}

type Document = BackupDocument;
type Change = (document: Document) => void;

/** The one record of `records` whose name or title is `name`. */
function named<T extends { name: string } | { title: string }>(
  records: T[],
  name: string,
): T {
  const found = records.find((record) =>
    "name" in record ? record.name === name : record.title === name,
  );
  if (!found) throw new Error(`no record ${name}`);
  return found;
}
const accountNamed = (document: Document, name: string): BackupAccount =>
  named(document, name);
const transactionTitled = (document: Document, title: string) =>
  named(
    document.flatMap((account) => account.transactions),
    title,
  );
const categoryNamed = (document: Document, name: string) =>
  named(
    document.flatMap((account) => account.categories),
    name,
  );
const cafeOf = (document: Document) =>
  categoryNamed(document, "Food").subCategories[0];

const tooLong = "x".repeat(MAX_TEXT_LENGTH + 1);
const shortened = `"${"x".repeat(40)}…"`;

describeWithSqlService("a restore", () => {
  let service: SqlService;
  let drive: MemoryDrive;
  /** The backup the program wrote of the records above. */
  let backup: Document;

  beforeAll(async () => {
    service = await connectStorage();
    drive = stubDrive();
    vi.spyOn(console, "log").mockImplementation(() => {});
    await putRecords();
    await backUp(apiHost, accessToken, null);
    backup = JSON.parse(new TextDecoder().decode(drive.content)) as Document;
  });
  afterAll(async () => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
    await service?.stop();
  });

  const restoreFromDrive = () => restore(apiHost, accessToken, backupFile);
  const serve = (document: unknown) => {
    drive.content = encode(JSON.stringify(document));
  };

  // Where each message says the fault is.
  const ids = () => ({
    main: accountNamed(backup, "Main").id,
    food: categoryNamed(backup, "Food").id,
    rent: categoryNamed(backup, "Rent").id,
    interest: categoryNamed(backup, "Interest").id,
    cafe: cafeOf(backup).id,
    widget: accountNamed(backup, "Main").widgets[0].id,
  });
  const inMain = (title: string) =>
    `Account "Main", transaction "${title}" (${transactionTitled(backup, title).id})`;
  const inSavings = (title: string) =>
    `Account "Savings", transaction "${title}" (${transactionTitled(backup, title).id})`;
  const dayOf = (title: string) => transactionTitled(backup, title).date;

  it("brings back what the program backed up, unchanged", async () => {
    const stored = await everyRow();
    serve(backup);
    await expect(restoreFromDrive()).resolves.toEqual(backup);
    expect(await everyRow()).toEqual(stored);
  });

  it("brings back texts of exactly the most characters a text may hold", async () => {
    const longest = "y".repeat(MAX_TEXT_LENGTH);
    const document = structuredClone(backup);
    const main = accountNamed(document, "Main");
    main.name = longest;
    main.currency = longest;
    main.categories[0].name = longest;
    main.categories[0].subCategories[0].name = longest;
    main.widgets[0].name = longest;
    Object.assign(main.transactions[0], {
      title: longest,
      description: longest,
      payee: longest,
    });
    serve(document);
    await expect(restoreFromDrive()).resolves.toEqual(document);
    expect(
      await storedRows(
        "select count(*) as n from transactions where title = ?",
        [longest],
      ),
    ).toEqual([{ n: 1 }]);
    serve(backup);
    await restoreFromDrive();
  });

  const refusals: [string, Change, () => string][] = [
    [
      "a balance that is not the running sum",
      (document) => {
        transactionTitled(document, "Rent").balance = 12345.67;
      },
      () =>
        `${inMain("Rent")}: its balance is 12345.67, but the balance before it plus its amount is -2.5.`,
    ],
    [
      "an order that leaves a gap on its day",
      (document) => {
        transactionTitled(document, "Interest").order = 7;
      },
      () =>
        `${inSavings("Interest")}: its order is 7 where 2 comes next on its day, ${dayOf("Interest")}: a day's orders run 0, 1, 2, … across all accounts.`,
    ],
    [
      "a negative order",
      (document) => {
        transactionTitled(document, "Bread").order = -1;
      },
      () =>
        `${inMain("Bread")}: its order is -1, not a whole number from 0 up.`,
    ],
    [
      "an order that is no whole number",
      (document) => {
        transactionTitled(document, "Bread").order = 0.5;
      },
      () =>
        `${inMain("Bread")}: its order is 0.5, not a whole number from 0 up.`,
    ],
    [
      "an order another account's transaction holds on the same day",
      (document) => {
        transactionTitled(document, "Interest").order = 1;
      },
      () =>
        `${inSavings("Interest")}: its order 1 on its day, ${dayOf("Interest")}, is also that of transaction "Rent" (${transactionTitled(backup, "Rent").id}) of account "Main".`,
    ],
    [
      "an order taken on the same stored second, which drops the milliseconds",
      (document) => {
        const bread = Date.parse(transactionTitled(document, "Bread").date);
        Object.assign(transactionTitled(document, "Deposit"), {
          date: new Date(bread + 500).toISOString(),
          order: 0,
        });
      },
      () =>
        `${inSavings("Deposit")}: its order 0 on its day, ${new Date(Date.parse(dayOf("Bread")) + 500).toISOString()}, is also that of transaction "Bread" (${transactionTitled(backup, "Bread").id}) of account "Main".`,
    ],
    [
      "a category of another account",
      (document) => {
        Object.assign(transactionTitled(document, "Bread"), {
          categoryId: ids().interest,
          subCategoryId: null,
        });
      },
      () =>
        `${inMain("Bread")}: its category "Interest" (${ids().interest}) belongs to account "Savings".`,
    ],
    [
      "a sub-category of another category",
      (document) => {
        transactionTitled(document, "Rent").subCategoryId = ids().cafe;
      },
      () =>
        `${inMain("Rent")}: its sub-category "Café" (${ids().cafe}) belongs to category "Food" (${ids().food}), not to its category "Rent" (${ids().rent}).`,
    ],
    [
      "a sub-category without its category",
      (document) => {
        transactionTitled(document, "Bread").categoryId = null;
      },
      () =>
        `${inMain("Bread")}: its sub-category "Café" (${ids().cafe}) belongs to category "Food" (${ids().food}), but it has no category.`,
    ],
    [
      "a category the document does not hold",
      (document) => {
        transactionTitled(document, "Salary").categoryId = "nosuchcategory";
      },
      () =>
        `${inMain("Salary")}: its category nosuchcategory is not in the backup.`,
    ],
    [
      "a sub-category the document does not hold",
      (document) => {
        transactionTitled(document, "Bread").subCategoryId = "nosuchsub";
      },
      () =>
        `${inMain("Bread")}: its sub-category nosuchsub is not in the backup.`,
    ],
    [
      "two accounts with one id",
      (document) => {
        accountNamed(document, "Savings").id = ids().main;
      },
      () =>
        `Account "Savings" (${ids().main}): another account has the same id.`,
    ],
    [
      "two categories with one id",
      (document) => {
        categoryNamed(document, "Rent").id = ids().food;
      },
      () =>
        `Account "Main", category "Rent" (${ids().food}): another category has the same id.`,
    ],
    [
      "two sub-categories with one id",
      (document) => {
        categoryNamed(document, "Rent").subCategories.push({
          id: ids().cafe,
          name: "Tea",
          icon: null,
        });
      },
      () =>
        `Account "Main", sub-category "Tea" (${ids().cafe}): another sub-category has the same id.`,
    ],
    [
      "two transactions with one id",
      (document) => {
        transactionTitled(document, "Deposit").id = transactionTitled(
          document,
          "Bread",
        ).id;
      },
      () =>
        `Account "Savings", transaction "Deposit" (${transactionTitled(backup, "Bread").id}): another transaction has the same id.`,
    ],
    [
      "two widgets with one id",
      (document) => {
        const [widget] = accountNamed(document, "Main").widgets;
        accountNamed(document, "Savings").widgets.push({
          ...widget,
          name: "Copy",
        });
      },
      () =>
        `Account "Savings", widget "Copy" (${ids().widget}): another widget has the same id.`,
    ],
    [
      "an account name that is too long",
      (document) => {
        accountNamed(document, "Main").name = tooLong;
      },
      () =>
        `Account ${shortened} (${ids().main}): its name is longer than 10,000 characters.`,
    ],
    [
      "a currency that is too long",
      (document) => {
        accountNamed(document, "Main").currency = tooLong;
      },
      () =>
        `Account "Main" (${ids().main}): its currency is longer than 10,000 characters.`,
    ],
    [
      "a category name that is too long",
      (document) => {
        categoryNamed(document, "Rent").name = tooLong;
      },
      () =>
        `Account "Main", category ${shortened} (${ids().rent}): its name is longer than 10,000 characters.`,
    ],
    [
      "a sub-category name that is too long",
      (document) => {
        cafeOf(document).name = tooLong;
      },
      () =>
        `Account "Main", sub-category ${shortened} (${ids().cafe}): its name is longer than 10,000 characters.`,
    ],
    [
      "a widget name that is too long",
      (document) => {
        accountNamed(document, "Main").widgets[0].name = tooLong;
      },
      () =>
        `Account "Main", widget ${shortened} (${ids().widget}): its name is longer than 10,000 characters.`,
    ],
    [
      "a title that is too long",
      (document) => {
        transactionTitled(document, "Salary").title = tooLong;
      },
      () =>
        `Account "Main", transaction ${shortened} (${transactionTitled(backup, "Salary").id}): its title is longer than 10,000 characters.`,
    ],
    [
      "a description that is too long",
      (document) => {
        transactionTitled(document, "Salary").description = tooLong;
      },
      () =>
        `${inMain("Salary")}: its description is longer than 10,000 characters.`,
    ],
    [
      "a payee that is too long",
      (document) => {
        transactionTitled(document, "Deposit").payee = tooLong;
      },
      () =>
        `${inSavings("Deposit")}: its payee is longer than 10,000 characters.`,
    ],
  ];

  describe("refuses a document that breaks the records' rules, and keeps the data", () => {
    let stored: Record<string, unknown[]>;
    beforeEach(async () => {
      stored = await everyRow();
    });
    afterEach(async () => {
      expect(await everyRow()).toEqual(stored);
    });

    it.each(refusals)("%s", async (_, change, message) => {
      const document = structuredClone(backup);
      change(document);
      serve(document);
      await expect(restoreFromDrive()).rejects.toThrow(new Error(message()));
    });

    it("a description of millions of characters sent as several parts", async () => {
      const document = structuredClone(backup);
      transactionTitled(document, "Salary").description = "z".repeat(3_000_000);
      const parts = splitIntoParts(JSON.stringify(document));
      expect(parts.length).toBeGreaterThan(1);
      const body: Uint8Array[] = [encode("--B")];
      for (const part of parts) {
        body.push(encode("\r\nContent-Type: application/json\r\n\r\n"), part);
        body.push(encode("\r\n--B"));
      }
      body.push(encode("--"));
      drive.content = new Uint8Array(Buffer.concat(body));
      await expect(restoreFromDrive()).rejects.toThrow(
        new Error(
          `${inMain("Salary")}: its description is longer than 10,000 characters.`,
        ),
      );
    });

    it("an object in place of the list of accounts", async () => {
      drive.content = encode("{}");
      await expect(restoreFromDrive()).rejects.toThrow(
        new Error("The backup holds no list of accounts."),
      );
    });
  });

  it("a backup is not sent while a record holds what the restore would refuse", async () => {
    const salary = transactionTitled(backup, "Salary");
    await appDb
      .update(transactions)
      .set({ description: tooLong })
      .where(eq(transactions.id, salary.id));
    const uploads = drive.uploads;
    await expect(backUp(apiHost, accessToken, backupFile)).rejects.toThrow(
      new Error(
        `${inMain("Salary")}: its description is longer than 10,000 characters.`,
      ),
    );
    expect(drive.uploads).toBe(uploads);
    await appDb
      .update(transactions)
      .set({ description: salary.description })
      .where(eq(transactions.id, salary.id));
  });
});
