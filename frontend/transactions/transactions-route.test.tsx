import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, it } from "vitest";
import { appHarness } from "@/shell/testing/app-harness";
import { describeWithSqlService } from "@/storage/testing/sql-service";

const CASH = "cashaccount0000000000001";

describeWithSqlService("the transactions route", () => {
  const app = appHarness();

  const listReads = () =>
    app.calls.filter(
      ({ key, args }) =>
        key === "plugin:sql|select" &&
        String(args.query).includes('from "transactions"'),
    ).length;

  const seed = () =>
    app.execute(
      "insert into accounts (id, name, currency) values (?, 'Cash', 'USD')",
      [CASH],
    );

  it("sends the list's read as the navigation starts, before anything renders, and reads it once", async () => {
    await seed();
    const release = app.holdSelects();
    await app.render(`/${CASH}/transactions`);
    await waitFor(() => expect(listReads()).toBe(1));
    expect(document.body.textContent).toBe("");

    release();
    await screen.findByRole("table");
    expect(listReads()).toBe(1);
  });

  it("reads the list once on a visit from another page of the account", async () => {
    await seed();
    await app.render(`/${CASH}/categories`);
    await userEvent.click(
      await screen.findByRole("link", { name: "Transactions" }),
    );
    await screen.findByRole("table");
    expect(listReads()).toBe(1);
  });
});
