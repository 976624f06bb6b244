const formats = new Map<string, (amount: number) => string>();

const plainNumber = new Intl.NumberFormat("en-US", {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});

/**
 * Money in the account's currency as "en-US" writes it, with the currency's own decimals: -$12.00.
 * A code the number formatter refuses (a restore or an import may bring any text) gives the plain
 * number followed by the code: -12.00 US.
 */
export function formatMoney(amount: number, currency: string): string {
  let format = formats.get(currency);
  if (!format) {
    try {
      const money = new Intl.NumberFormat("en-US", {
        style: "currency",
        currency,
      });
      format = (value) => money.format(value);
    } catch {
      format = (value) => `${plainNumber.format(value)} ${currency}`.trimEnd();
    }
    formats.set(currency, format);
  }
  return format(amount);
}
