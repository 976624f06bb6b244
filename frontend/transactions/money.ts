const formats = new Map<string, Intl.NumberFormat>();

/** Money in the account's currency as "en-US" writes it, with the currency's own decimals: -$12.00. */
export function formatMoney(amount: number, currency: string): string {
  let format = formats.get(currency);
  if (!format) {
    format = new Intl.NumberFormat("en-US", { style: "currency", currency });
    formats.set(currency, format);
  }
  return format.format(amount);
}
