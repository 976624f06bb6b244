// The statements that keep the ledger rule. Orders number the transactions of one day across all
// accounts, because the unique index on ("date", "order") spans them; balances are running sums
// within one account. Each function here sends its statements one by one and waits for each.
import {
  and,
  asc,
  desc,
  eq,
  gt,
  inArray,
  lt,
  lte,
  sql,
  type SQL,
} from "drizzle-orm";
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

// The service takes at most 32766 bound values per statement; an order change binds two.
const ORDER_CHANGES_PER_STATEMENT = 16383;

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

/** The balance of the account's last transaction on or before `day`, if it has one. */
export async function readBalanceUpTo(
  db: AppDb,
  accountId: string,
  day: Date,
): Promise<number | undefined> {
  const predecessor = await db
    .select({ balance: transactions.balance })
    .from(transactions)
    .where(
      and(eq(transactions.accountId, accountId), lte(transactions.date, day)),
    )
    .orderBy(desc(transactions.date), desc(transactions.order))
    .limit(1)
    .get();
  return predecessor?.balance;
}

/**
 * The order after the last one on `day`, whatever account holds it, as part of the statement
 * that stores it: the place it names is free when the row is written.
 */
export function nextOrderOn(day: Date): SQL {
  return sql`(select coalesce(max("taken"."order") + 1, 0) from "transactions" as "taken" where "taken"."date" = ${toSeconds(day)})`;
}

/**
 * Moves the transactions of the place's day that come after it one order down, closing the gap
 * the place leaves. The index is checked for each row as it changes, in whatever order the rows
 * are visited, so the rows pass through negative orders, which no row of a day holds otherwise.
 */
export async function closeGapAt(db: AppDb, place: Place): Promise<void> {
  await db
    .update(transactions)
    .set({ order: sql`-${transactions.order}` })
    .where(
      and(
        eq(transactions.date, place.date),
        gt(transactions.order, place.order),
      ),
    );
  await db
    .update(transactions)
    .set({ order: sql`-${transactions.order} - 1` })
    .where(and(eq(transactions.date, place.date), lt(transactions.order, 0)));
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

/** Carries on from a place, with the balance of the account's last transaction before it (or 0). */
export function carryFromPlace(accountId: string, place: Place): Carry {
  const date = toSeconds(place.date);
  return sql`select ${date} as "date", ${place.order} as "order", coalesce((select "balance" from "transactions" where "account_id" = ${accountId} and ("date", "order") < (${date}, ${place.order}) order by "date" desc, "order" desc limit 1), 0) as "balance"`;
}

/**
 * Rewrites the balance of each of the account's transactions after the carry's place as the
 * previous balance plus its own amount, walking them in ascending ("date", "order"). The walk is
 * one double-precision addition per row in that order, so the balances are exactly those of a sum
 * taken row by row; a shift of every later balance by the same amount is not, as floating-point
 * addition is not associative.
 */
export async function rewriteBalancesAfter(
  db: AppDb,
  accountId: string,
  carry: Carry,
): Promise<void> {
  await db.run(sql`update "transactions" set "balance" = "walk"."balance" from (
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
) as "walk" where "transactions"."rowid" = "walk"."row"`);
}

/** One transaction of a day the account uses: the account's own and those of other accounts. */
export interface DayRow {
  id: string;
  date: Date;
  order: number;
}

/** Every transaction on the days the account holds transactions on, in ascending ("date", "order"). */
export function readDaysOf(db: AppDb, accountId: string): Promise<DayRow[]> {
  return db
    .select({
      id: transactions.id,
      date: transactions.date,
      order: transactions.order,
    })
    .from(transactions)
    .where(
      inArray(
        transactions.date,
        db
          .select({ date: transactions.date })
          .from(transactions)
          .where(eq(transactions.accountId, accountId)),
      ),
    )
    .orderBy(asc(transactions.date), asc(transactions.order));
}

/**
 * Numbers the rows of each day 0, 1, 2, … in their present order. Only rows whose order changes
 * are written: first to places below every order those days hold (distinct, so nothing collides
 * on the way), then to their new orders, which by then no other row holds.
 */
export async function renumberDays(db: AppDb, rows: DayRow[]): Promise<void> {
  const changes: [string, number][] = [];
  let lowest = 0;
  let order = 0;
  rows.forEach((row, index) => {
    const sameDay = rows[index - 1]?.date.getTime() === row.date.getTime();
    order = sameDay ? order + 1 : 0;
    lowest = Math.min(lowest, row.order);
    if (row.order !== order) changes.push([row.id, order]);
  });
  if (changes.length === 0) return;
  const below = lowest - 1;
  await setOrders(
    db,
    changes.map(([id, order]) => [id, below - order]),
  );
  await setOrders(db, changes);
}

async function setOrders(
  db: AppDb,
  changes: [id: string, order: number][],
): Promise<void> {
  for (let at = 0; at < changes.length; at += ORDER_CHANGES_PER_STATEMENT) {
    const rows = changes
      .slice(at, at + ORDER_CHANGES_PER_STATEMENT)
      .map(([id, order]) => sql`(${id}, ${order})`);
    await db.run(
      sql`update "transactions" set "order" = "changed"."column2" from (values ${sql.join(rows, sql`, `)}) as "changed" where "transactions"."id" = "changed"."column1"`,
    );
  }
}
