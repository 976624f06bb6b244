// The statements that keep the ledger rule. Orders number the transactions of one day across all
// accounts, because the unique index on ("date", "order") spans them; balances are running sums
// within one account. Each operation sends its statements together as one all-or-nothing batch,
// so the values they need are computed inside them.
import { eq, sql, type SQL } from "drizzle-orm";
import type { AppDb } from "@/storage/app-db";
import { transactions } from "@/storage/schema";

/** A place in the ledger: a day and an order on it. */
export interface Place {
  date: Date;
  order: number;
}

/** The stored fields of a transaction that decide its place and its share of the balances. */
export interface StoredPlace extends Place {
  amount: number;
  accountId: string;
}

/** A day as the database holds it: whole seconds since the epoch, the fraction dropped. */
export function toSeconds(day: Date): number {
  return Math.floor(day.getTime() / 1000);
}

/**
 * Orders are renumbered in two steps because the unique index is checked for each row as a
 * statement changes it, in whatever order the rows are visited: rows first move to their new
 * order plus this offset, above every order a day holds and still in their present sequence,
 * then down by it. No day holds anywhere near this many transactions.
 */
const PARKED = 2 ** 32;

/** Before every day a date value can name, for a running sum that starts from the first row. */
const BEFORE_EVERY_DAY = -(2 ** 53);

export function readStoredPlace(
  db: AppDb,
  id: string,
): Promise<StoredPlace | undefined> {
  return db
    .select({
      date: transactions.date,
      order: transactions.order,
      amount: transactions.amount,
      accountId: transactions.accountId,
    })
    .from(transactions)
    .where(eq(transactions.id, id))
    .get();
}

/**
 * The order after the last one on `day`, whatever account holds it, as part of the statement
 * that stores it: the place it names is free when the row is written.
 */
export function nextOrderOn(day: Date): SQL {
  return sql`(select coalesce(max("taken"."order") + 1, 0) from "transactions" as "taken" where "taken"."date" = ${toSeconds(day)})`;
}

/**
 * The balance of a transaction added last on `day`: the balance of the account's last
 * transaction on or before that day (0 when there is none) plus `amount`.
 */
export function balanceAddedOn(
  accountId: string,
  day: Date,
  amount: number,
): SQL {
  return sql`(coalesce((select "balance" from "transactions" where "account_id" = ${accountId} and "date" <= ${toSeconds(day)} order by "date" desc, "order" desc limit 1), 0) + ${amount})`;
}

/** Moves the transactions of the place's day that come after it one order down, keeping their sequence. */
export function closeGapAt(place: Place): SQL[] {
  const date = toSeconds(place.date);
  return [
    sql`update "transactions" set "order" = "order" + ${PARKED - 1} where "date" = ${date} and "order" > ${place.order}`,
    sql`update "transactions" set "order" = "order" - ${PARKED} where "date" = ${date} and "order" >= ${PARKED}`,
  ];
}

/**
 * Numbers the chosen rows of each day 0, 1, 2, … in their present order, writing only the rows
 * whose order changes (parked first; `settleParked` brings them down).
 */
function parkRenumbered(chosen: SQL): SQL {
  return sql`update "transactions" set "order" = ${PARKED} + "renumbered"."order" from (
  select "rowid" as "row", "order" as "old", row_number() over (partition by "date" order by "order") - 1 as "order"
  from "transactions" where ${chosen}
) as "renumbered" where "transactions"."rowid" = "renumbered"."row" and "renumbered"."order" <> "renumbered"."old"`;
}

/** Brings every parked row down to the order it was parked for. */
function settleParked(): SQL {
  return sql`update "transactions" set "order" = "order" - ${PARKED} where "order" >= ${PARKED}`;
}

/**
 * Renumbers the days the account holds transactions on whose orders are not 0, 1, 2, … (orders
 * are unique within a day, so those that run from 0 to the count less one have no gap).
 */
export function renumberDaysOf(accountId: string): SQL[] {
  return [
    parkRenumbered(
      sql`"date" in (select "date" from "transactions" where "date" in (select "date" from "transactions" where "account_id" = ${accountId}) group by "date" having min("order") <> 0 or max("order") <> count(*) - 1)`,
    ),
    settleParked(),
  ];
}

/**
 * Runs `deletion`, which takes every transaction of the account away, and numbers the other
 * accounts' transactions on the days it used afresh around the gaps it leaves, which changes no
 * balance.
 */
function deleteClosingGaps(accountId: string, deletion: SQL): SQL[] {
  return [
    parkRenumbered(
      sql`"account_id" <> ${accountId} and "date" in (select "date" from "transactions" where "account_id" = ${accountId})`,
    ),
    deletion,
    settleParked(),
  ];
}

/** Deletes the account with everything that belongs to it, closing the gaps it leaves. */
export function deleteAccountClosingGaps(accountId: string): SQL[] {
  return deleteClosingGaps(
    accountId,
    sql`delete from "accounts" where "id" = ${accountId}`,
  );
}

/** Deletes every transaction of the account, closing the gaps they leave. */
export function deleteTransactionsClosingGaps(accountId: string): SQL[] {
  return deleteClosingGaps(
    accountId,
    sql`delete from "transactions" where "account_id" = ${accountId}`,
  );
}

/**
 * Where a running sum starts: one row of ("date", "order", "balance"); the account's transactions
 * after that place are summed on from that balance.
 */
export type Carry = SQL;

/** Carries on from a stored transaction, after its own place and with its own balance. */
export function carryFromTransaction(id: string): Carry {
  return sql`select "date", "order", "balance" from "transactions" where "id" = ${id}`;
}

/**
 * Carries on from the account's last transaction before the place, so that the sum is taken
 * afresh from the place on; from before every day with 0 when the account has none before it.
 */
export function carryBefore(accountId: string, place: Place): Carry {
  return sql`select coalesce("before"."date", ${BEFORE_EVERY_DAY}) as "date", coalesce("before"."order", 0) as "order", coalesce("before"."balance", 0) as "balance"
from (select 1) left join (select "date", "order", "balance" from "transactions" where "account_id" = ${accountId} and ("date", "order") < (${toSeconds(place.date)}, ${place.order}) order by "date" desc, "order" desc limit 1) as "before" on 1`;
}

/** Carries on from before the account's first transaction. */
export function carryFromStart(): Carry {
  return sql`select ${BEFORE_EVERY_DAY} as "date", 0 as "order", 0 as "balance"`;
}

/**
 * Rewrites the balance of each of the account's transactions after the carry's place as the
 * previous balance plus its own amount, walking them in ascending ("date", "order"). The walk is
 * one double-precision addition per row in that order, so the balances are exactly those of a sum
 * taken row by row; a shift of every later balance by the same amount is not, as floating-point
 * addition is not associative.
 */
export function rewriteBalancesAfter(accountId: string, carry: Carry): SQL {
  return sql`update "transactions" set "balance" = "walk"."balance" from (
  with recursive "walk"("date", "order", "balance", "row") as (
    select "date", "order", "balance", null from (${carry})
    union all
    select "next"."date", "next"."order", "walk"."balance" + "next"."amount", "next"."rowid"
    from "walk" join "transactions" as "next" on "next"."rowid" = (
      select "rowid" from "transactions"
      where "account_id" = ${accountId} and ("date", "order") > ("walk"."date", "walk"."order")
      order by "date", "order" limit 1)
  )
  select "row", "balance" from "walk" where "row" is not null
) as "walk" where "transactions"."rowid" = "walk"."row"`;
}
