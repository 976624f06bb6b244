// Test support: the ledger rule as plain bookkeeping, to check the stored rows against. Each day
// keeps its transactions in order, whatever their accounts; each account's balances are summed
// one addition at a time in ascending (date, order), starting from 0.

/** A transaction as the model knows it; titles identify transactions in tests. */
export interface ModelTransaction {
  title: string;
  accountId: string;
  /** The stored day: whole seconds since the epoch. */
  date: number;
  amount: number;
}

export interface LedgerRow extends ModelTransaction {
  order: number;
  balance: number;
}

/**
 * The rule, checked on stored rows alone, given in ascending (date, order) across accounts:
 * orders number each day from 0 without a gap, balances sum each account. Answers what breaks it.
 */
export function ruleBroken(rows: readonly LedgerRow[]): string | undefined {
  const sums = new Map<string, number>();
  let date: number | undefined;
  let order = 0;
  for (const row of rows) {
    order = row.date === date ? order + 1 : 0;
    date = row.date;
    if (row.order !== order) return `${row.title} has order ${row.order}`;
    const balance = (sums.get(row.accountId) ?? 0) + row.amount;
    sums.set(row.accountId, balance);
    if (row.balance !== balance)
      return `${row.title} has balance ${row.balance}`;
  }
  return undefined;
}

export class LedgerModel {
  private readonly transactions = new Map<string, ModelTransaction>();
  private readonly days = new Map<number, string[]>();

  has(title: string): boolean {
    return this.transactions.has(title);
  }

  /** A new transaction goes last on its day. */
  add(transaction: ModelTransaction): void {
    this.transactions.set(transaction.title, { ...transaction });
    this.day(transaction.date).push(transaction.title);
  }

  /** A transaction moved to another day goes last there. */
  edit(title: string, change: { date?: number; amount?: number }): void {
    const transaction = this.get(title);
    if (change.date !== undefined && change.date !== transaction.date) {
      this.leaveDay(transaction);
      transaction.date = change.date;
      this.day(change.date).push(title);
    }
    if (change.amount !== undefined) transaction.amount = change.amount;
  }

  remove(title: string): void {
    this.leaveDay(this.get(title));
    this.transactions.delete(title);
  }

  /** Removes every transaction of the account. */
  removeAccount(accountId: string): void {
    for (const { title } of [...this.transactions.values()]) {
      if (this.get(title).accountId === accountId) this.remove(title);
    }
  }

  /** A model of the same transactions that changes apart from this one. */
  clone(): LedgerModel {
    const copy = new LedgerModel();
    for (const [title, transaction] of this.transactions) {
      copy.transactions.set(title, { ...transaction });
    }
    for (const [date, titles] of this.days) copy.days.set(date, [...titles]);
    return copy;
  }

  /** Every transaction with the order and balance the rule gives it, in ascending (date, order). */
  rows(): LedgerRow[] {
    const sums = new Map<string, number>();
    const rows: LedgerRow[] = [];
    const dates = [...this.days.keys()].sort((a, b) => a - b);
    for (const date of dates) {
      this.day(date).forEach((title, order) => {
        const transaction = this.get(title);
        const balance =
          (sums.get(transaction.accountId) ?? 0) + transaction.amount;
        sums.set(transaction.accountId, balance);
        rows.push({ ...transaction, order, balance });
      });
    }
    return rows;
  }

  private get(title: string): ModelTransaction {
    const transaction = this.transactions.get(title);
    if (!transaction)
      throw new Error(`the model holds no transaction ${title}`);
    return transaction;
  }

  private day(date: number): string[] {
    let titles = this.days.get(date);
    if (!titles) this.days.set(date, (titles = []));
    return titles;
  }

  private leaveDay(transaction: ModelTransaction): void {
    const titles = this.day(transaction.date);
    titles.splice(titles.indexOf(transaction.title), 1);
    if (titles.length === 0) this.days.delete(transaction.date);
  }
}
