import { codes } from "currency-codes";

/**
 * The alphabetic codes of the ISO 4217 list of current currencies and funds (edition of
 * 2024-06-25), in alphabetical order. Only the codes are used: no names, numbers or minor units.
 */
export const currencyCodeList: readonly string[] = codes();
