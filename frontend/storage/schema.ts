import { createId } from "@paralleldrive/cuid2";
import { relations } from "drizzle-orm";
import {
  integer,
  real,
  sqliteTable,
  text,
  uniqueIndex,
} from "drizzle-orm/sqlite-core";
import { day, flag } from "./columns";

// Columns are declared in the order of the tables the host's migration creates: an insert lists
// them in this order.

const id = () =>
  text("id")
    .primaryKey()
    .$defaultFn(() => createId());

export const accounts = sqliteTable("accounts", {
  id: id(),
  name: text("name").notNull(),
  currency: text("currency").notNull(),
});

export const categories = sqliteTable("categories", {
  id: id(),
  name: text("name").notNull(),
  icon: text("icon"),
  accountId: text("account_id")
    .notNull()
    .references(() => accounts.id, { onDelete: "cascade" }),
});

export const subCategories = sqliteTable("sub_categories", {
  id: id(),
  name: text("name").notNull(),
  icon: text("icon"),
  categoryId: text("category_id")
    .notNull()
    .references(() => categories.id, { onDelete: "cascade" }),
  accountId: text("account_id")
    .notNull()
    .references(() => accounts.id, { onDelete: "cascade" }),
});

export const transactions = sqliteTable(
  "transactions",
  {
    id: id(),
    title: text("title").notNull(),
    description: text("description"),
    date: day("date").notNull(),
    payee: text("payee"),
    isTemporary: flag("is_temporary").notNull().default(false),
    amount: real("amount").notNull(),
    balance: real("balance").notNull(),
    order: integer("order").notNull(),
    categoryId: text("category_id").references(() => categories.id, {
      onDelete: "set null",
    }),
    subCategoryId: text("sub_category_id").references(() => subCategories.id, {
      onDelete: "set null",
    }),
    accountId: text("account_id")
      .notNull()
      .references(() => accounts.id, { onDelete: "cascade" }),
  },
  (table) => [
    uniqueIndex("transactions_date_order_unique").on(table.date, table.order),
  ],
);

export const widgets = sqliteTable("widgets", {
  id: id(),
  name: text("name").notNull(),
  x: integer("x").notNull(),
  y: integer("y").notNull(),
  width: integer("width").notNull(),
  height: integer("height").notNull(),
  // JSON text in the table; the dashboard validates the parsed configuration.
  config: text("config", { mode: "json" }).$type<unknown>().notNull(),
  accountId: text("account_id")
    .notNull()
    .references(() => accounts.id, { onDelete: "cascade" }),
});

export const accountsRelations = relations(accounts, ({ many }) => ({
  categories: many(categories),
  subCategories: many(subCategories),
  transactions: many(transactions),
  widgets: many(widgets),
}));

export const categoriesRelations = relations(categories, ({ one, many }) => ({
  account: one(accounts, {
    fields: [categories.accountId],
    references: [accounts.id],
  }),
  subCategories: many(subCategories),
  transactions: many(transactions),
}));

export const subCategoriesRelations = relations(
  subCategories,
  ({ one, many }) => ({
    account: one(accounts, {
      fields: [subCategories.accountId],
      references: [accounts.id],
    }),
    category: one(categories, {
      fields: [subCategories.categoryId],
      references: [categories.id],
    }),
    transactions: many(transactions),
  }),
);

export const transactionsRelations = relations(transactions, ({ one }) => ({
  account: one(accounts, {
    fields: [transactions.accountId],
    references: [accounts.id],
  }),
  category: one(categories, {
    fields: [transactions.categoryId],
    references: [categories.id],
  }),
  subCategory: one(subCategories, {
    fields: [transactions.subCategoryId],
    references: [subCategories.id],
  }),
}));

export const widgetRelations = relations(widgets, ({ one }) => ({
  account: one(accounts, {
    fields: [widgets.accountId],
    references: [accounts.id],
  }),
}));

export type Account = typeof accounts.$inferSelect;
export type Category = typeof categories.$inferSelect;
export type SubCategory = typeof subCategories.$inferSelect;
export type Transaction = typeof transactions.$inferSelect;
export type Widget = typeof widgets.$inferSelect;
