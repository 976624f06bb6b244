// The filter's values and its defaults, apart from the filter form's validation: the route that
// reads the transactions page's list with the default filter is part of the start page's module.

/** The filter applied to the transactions page; a null or empty value adds no condition. */
export interface TransactionFilterValues {
  title: string | null;
  description: string | null;
  startDate: Date | null;
  endDate: Date | null;
  payee: string | null;
  isTemporary: boolean | null;
  minAmount: number | null;
  maxAmount: number | null;
  categoryIds: string[] | null;
}

export const defaultTransactionFilters: TransactionFilterValues = {
  title: "",
  description: "",
  startDate: null,
  endDate: null,
  payee: "",
  isTemporary: null,
  minAmount: null,
  maxAmount: null,
  categoryIds: null,
};
