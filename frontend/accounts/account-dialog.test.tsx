import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, it, vi } from "vitest";
import { appHarness } from "@/shell/testing/app-harness";
import type { Account } from "@/storage";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { AccountDialogStore } from "./account-dialog-store";

const CASH: Account = {
  id: "cashaccount0000000000001",
  name: "Cash",
  currency: "USD",
};

const dialog = () => screen.getByRole("dialog");
const nameInput = () =>
  within(dialog()).getByRole<HTMLInputElement>("textbox", {
    name: "Account Name",
  });
const currencyTrigger = () => within(dialog()).getByRole("combobox");
const messages = () =>
  [...dialog().querySelectorAll('[data-slot="form-message"]')].map(
    (message) => message.textContent,
  );

async function openCreation() {
  await userEvent.click(
    await screen.findByRole("button", { name: /Select Account|\(/ }),
  );
  await userEvent.click(screen.getByRole("menuitem", { name: "Create New" }));
  // The dialog loads with its first opening: a person waits for it to appear.
  return screen.findByRole("dialog");
}

function openEditing(account: Account) {
  act(() => {
    AccountDialogStore.getState().setAccount(account);
    AccountDialogStore.getState().setOpen(true);
  });
  return screen.findByRole("dialog");
}

async function chooseCurrency(search: string, code: string) {
  await userEvent.click(currencyTrigger());
  await userEvent.type(
    screen.getByPlaceholderText("Search currency..."),
    search,
  );
  await userEvent.click(screen.getByRole("option", { name: code }));
}

const save = () =>
  userEvent.click(within(dialog()).getByRole("button", { name: "Save" }));

describeWithSqlService("the account dialog", () => {
  const app = appHarness();

  const storedAccounts = () =>
    app.select<Account>("select id, name, currency from accounts");
  const seed = (account: Account) =>
    app.execute("insert into accounts (id, name, currency) values (?, ?, ?)", [
      account.id,
      account.name,
      account.currency,
    ]);

  it.each([
    ["", undefined, ["Account name is required", "Invalid currency code"]],
    ["Cash", undefined, ["Invalid currency code"]],
    ["", "USD", ["Account name is required"]],
  ])(
    "with name %j and currency %s refuses to save and sends nothing",
    async (name, code, expected) => {
      await app.render("/");
      await openCreation();
      if (name) await userEvent.type(nameInput(), name);
      if (code) await chooseCurrency(code.toLowerCase(), code);
      await save();

      await waitFor(() => expect(messages()).toEqual(expected));
      expect(app.executed()).toEqual([]);
      if (!name) expect(document.activeElement).toBe(nameInput());
    },
  );

  it("keeps the currency message after a choice until the next submit", async () => {
    await app.render("/");
    await openCreation();
    await userEvent.type(nameInput(), "Cash");
    await save();
    await waitFor(() => expect(messages()).toEqual(["Invalid currency code"]));

    await chooseCurrency("eur", "EUR");
    expect(currencyTrigger().textContent).toBe("EUR");
    expect(messages()).toEqual(["Invalid currency code"]);
  });

  it("searches the codes only, never the currency names", async () => {
    await app.render("/");
    await openCreation();
    await userEvent.click(currencyTrigger());
    const search = screen.getByPlaceholderText("Search currency...");
    expect(screen.getAllByRole("option")).toHaveLength(179);

    await userEvent.type(search, "dollar");
    expect(screen.queryAllByRole("option")).toEqual([]);
    expect(screen.getByText("No currency found.")).toBeTruthy();

    await userEvent.clear(search);
    await userEvent.type(search, "chf");
    expect(screen.getAllByRole("option")[0].textContent).toBe("CHF");
  });

  it("creates the account as typed and lands on its dashboard", async () => {
    await seed(CASH);
    const router = await app.render("/settings");
    const form = await openCreation();
    expect(within(form).getByRole("heading").textContent).toBe("Add Account");
    expect(within(form).getByText("Create a new account")).toBeTruthy();
    expect(currencyTrigger().textContent).toBe("Select currency");

    // Blanks only, and a name another account has, are both taken as they are.
    await userEvent.type(nameInput(), "  ");
    await chooseCurrency("eu", "EUR");
    await save();

    await screen.findByText("Account has been created");
    expect(screen.queryByRole("dialog")).toBeNull();
    const created = (await storedAccounts()).find((row) => row.id !== CASH.id);
    expect(created?.id).toMatch(/^[a-z][a-z0-9]{23}$/);
    expect(created).toMatchObject({ name: "  ", currency: "EUR" });
    await waitFor(() =>
      expect(router.state.location.pathname).toBe(`/${created?.id}`),
    );
    expect(await screen.findByRole("button", { name: "(EUR)" })).toBeTruthy();
    expect(
      screen.getByRole("link", { name: "Dashboard" }).dataset.checked,
    ).toBe("true");
  });

  it("saves an edit in place and the switcher shows the new name", async () => {
    await seed(CASH);
    const router = await app.render(`/${CASH.id}/categories`);
    await screen.findByRole("button", { name: "Cash (USD)" });
    const form = await openEditing(CASH);
    expect(within(form).getByRole("heading").textContent).toBe("Edit Account");
    expect(within(form).getByText("Edit Cash")).toBeTruthy();
    expect(nameInput().value).toBe("Cash");
    expect(currencyTrigger().textContent).toBe("USD");

    await userEvent.clear(nameInput());
    await userEvent.type(nameInput(), "Wallet");
    await chooseCurrency("gbp", "GBP");
    await save();

    await screen.findByText("Account info has been saved");
    expect(await storedAccounts()).toEqual([
      { id: CASH.id, name: "Wallet", currency: "GBP" },
    ]);
    expect(
      await screen.findByRole("button", { name: "Wallet (GBP)" }),
    ).toBeTruthy();
    expect(router.state.location.pathname).toBe(`/${CASH.id}/categories`);

    // The store holds no account any more: the next creation starts empty.
    await openCreation();
    expect(nameInput().value).toBe("");
    expect(currencyTrigger().textContent).toBe("Select currency");
  });

  it("keeps abandoned typing when closed and opened again", async () => {
    await seed(CASH);
    await app.render(`/${CASH.id}`);
    await openCreation();
    await userEvent.type(nameInput(), "Sav");
    await chooseCurrency("chf", "CHF");
    await userEvent.click(
      within(dialog()).getByRole("button", { name: "Cancel" }),
    );
    expect(screen.queryByRole("dialog")).toBeNull();

    await openCreation();
    expect(nameInput().value).toBe("Sav");
    expect(currencyTrigger().textContent).toBe("CHF");
    await userEvent.keyboard("{Escape}");

    await openEditing(CASH);
    await userEvent.type(nameInput(), " box");
    await userEvent.keyboard("{Escape}");
    await openEditing(CASH);
    expect(nameInput().value).toBe("Cash box");
    expect(app.executed()).toEqual([]);
  });

  it("shows no code for a stored currency off the list and will not save it", async () => {
    const odd = { ...CASH, currency: "ABC" };
    await seed(odd);
    await app.render(`/${odd.id}`);
    await screen.findByRole("button", { name: "Cash (ABC)" });
    await openEditing(odd);
    expect(currencyTrigger().textContent).toBe("");
    await save();
    await waitFor(() => expect(messages()).toEqual(["Invalid currency code"]));
    expect(app.executed()).toEqual([]);
  });

  it("reports a failed save and keeps the dialog with the values typed", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await app.render("/");
    await openCreation();
    await userEvent.type(nameInput(), "Cash");
    await chooseCurrency("usd", "USD");
    await app.execute("alter table accounts rename to accounts_away");
    try {
      await save();
      await screen.findByText("Unable to create account.");
    } finally {
      await app.execute("alter table accounts_away rename to accounts");
    }
    expect(nameInput().value).toBe("Cash");
    expect(currencyTrigger().textContent).toBe("USD");

    await save();
    await screen.findByText("Account has been created");
    expect(await storedAccounts()).toMatchObject([
      { name: "Cash", currency: "USD" },
    ]);
  });
});
