import { QueryClient } from "@tanstack/react-query";
import { afterAll, beforeAll, beforeEach, expect, it, vi } from "vitest";
import { cardDataQuery } from "@/dashboard/widget-queries";
import { QueryKeys } from "@/storage/query-keys";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { refreshTransactionLists } from "./list-refresh";
import {
  formValues,
  startLedgerFixture,
  valuesOf,
  type LedgerFixture,
} from "./testing/ledger-fixture";
import {
  defaultTransactionFilters,
  type TransactionFilterValues,
} from "./transaction-filters";
import { transactionListKey } from "./transaction-queries";
import { readTransactionList } from "./transaction-reads";

const day = (date: number) => new Date(2025, 0, date);
const filtersOf = (change: Partial<TransactionFilterValues>) => ({
  ...defaultTransactionFilters,
  ...change,
});
const shown = [filtersOf({}), filtersOf({ title: "a" })];

describeWithSqlService("refreshing the loaded lists after a save", () => {
  let fixture: LedgerFixture;
  let accountId: string;
  let queryClient: QueryClient;

  beforeAll(async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    fixture = await startLedgerFixture();
  }, 60_000);

  afterAll(() => fixture.service.stop());

  const listKey = (filters: TransactionFilterValues) =>
    transactionListKey(accountId, filters);
  const read = (filters: TransactionFilterValues) =>
    readTransactionList(fixture.db, accountId, filters);

  beforeEach(async () => {
    accountId = await fixture.newAccount();
    for (const [title, date, amount] of [
      ["rent", 1, -500],
      ["salary", 2, 1000],
      ["apples", 2, -3],
      ["bread", 3, -2],
      ["taxi", 4, -20],
      ["cake", 5, -7],
    ] as const)
      await fixture.ledger.addTransaction(
        formValues(title, day(date), amount),
        accountId,
      );
    queryClient = new QueryClient();
    // As the page's list query: a loaded list is never walked for equal parts.
    queryClient.setQueryDefaults([QueryKeys.transaction], {
      structuralSharing: false,
    });
    for (const filters of shown)
      queryClient.setQueryData(listKey(filters), await read(filters));
  });

  // Each save and the earliest day it touched, as the dialog passes it.
  it.each([
    ["an add on the newest day", () => add("late", 5, -1), 5],
    ["an add on an earlier day", () => add("banana", 2, -4), 2],
    ["an add before every day", () => add("deposit", 0, 50), 0],
    ["an edit of an amount", () => edit("bread", { amount: -9 }), 3],
    ["an edit that moves a row back", () => edit("cake", { date: day(1) }), 1],
    ["an edit that moves a row on", () => edit("salary", { date: day(4) }), 2],
  ])(
    "after %s, every loaded list equals its full reread",
    async (_, save, touched) => {
      await save();
      await refreshTransactionLists(
        queryClient,
        fixture.db,
        accountId,
        day(touched),
      );
      for (const filters of shown)
        expect(queryClient.getQueryData(listKey(filters))).toEqual(
          await read(filters),
        );
    },
  );

  const add = (title: string, date: number, amount: number) =>
    fixture.ledger.addTransaction(
      formValues(title, day(date), amount),
      accountId,
    );
  const edit = async (
    title: string,
    change: Partial<ReturnType<typeof valuesOf>>,
  ) => {
    const stored = await fixture.find(accountId, title);
    await fixture.ledger.editTransaction(
      stored,
      { ...valuesOf(stored), ...change },
      accountId,
    );
  };

  it("keeps the older rows of a list as they are and reloads the other transaction results", async () => {
    const [before] = shown.map(
      (filters) => queryClient.getQueryData(listKey(filters)) as unknown[],
    );
    const suggestions = [QueryKeys.transaction, "ca"];
    queryClient.setQueryData(suggestions, ["cake"]);
    const otherAccount = transactionListKey("another", shown[0]);
    queryClient.setQueryData(otherAccount, []);
    // A dashboard widget's figures of the same account.
    const figures = [
      ...cardDataQuery(accountId, {
        name: "Spent",
      } as Parameters<typeof cardDataQuery>[1]).queryKey,
    ];
    const figured = [{ label: "Food", value: 12 }];
    queryClient.setQueryData(figures, figured);

    await add("late", 5, -1);
    await refreshTransactionLists(queryClient, fixture.db, accountId, day(5));

    const after = queryClient.getQueryData(listKey(shown[0])) as unknown[];
    expect(after.length).toBe(before.length + 1);
    // The rows before the touched day are the very objects loaded before.
    expect(after.slice(2)).toEqual(before.slice(1));
    after.slice(2).forEach((row, at) => expect(row).toBe(before[at + 1]));
    const state = (key: readonly unknown[]) => queryClient.getQueryState(key);
    expect(state(suggestions)?.isInvalidated).toBe(true);
    expect(state(otherAccount)?.isInvalidated).toBe(true);
    expect(state(figures)?.isInvalidated).toBe(true);
    expect(queryClient.getQueryData(figures)).toBe(figured);
    expect(state(listKey(shown[0]))?.isInvalidated).toBe(false);
  });
});
