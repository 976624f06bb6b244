import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, it, vi } from "vitest";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { appHarness } from "./testing/app-harness";

const CASH = "cashaccount0000000000001";
const SAVINGS = "savingsaccount0000000002";

const sidebar = () => screen.getByRole("navigation");
const linkTexts = () =>
  within(sidebar())
    .getAllByRole("link")
    .map((link) => [link.textContent.trim(), link.getAttribute("href")]);
const highlighted = () =>
  [...sidebar().querySelectorAll('[data-checked="true"]')].map((link) =>
    link.textContent.trim(),
  );

describeWithSqlService("the application shell", () => {
  const app = appHarness();

  const seedAccounts = () =>
    app.execute(
      "insert into accounts (id, name, currency) values (?, ?, ?), (?, ?, ?)",
      [CASH, "Cash", "USD", SAVINGS, "Savings", "EUR"],
    );

  it.each([
    ["/", "Select an account to get started"],
    [`/${CASH}/transactions`, "Cash (USD)"],
  ])(
    "at %s shows nothing until the account list is there, then the whole frame at once",
    async (path, finalText) => {
      await seedAccounts();
      const snapshots: string[] = [];
      const observer = new MutationObserver(() =>
        snapshots.push(document.body.textContent),
      );
      observer.observe(document.body, {
        subtree: true,
        childList: true,
        characterData: true,
      });
      const release = app.holdSelects();
      await app.render(path);
      await waitFor(() =>
        expect(app.calls.map((call) => call.key)).toContain(
          "plugin:sql|select",
        ),
      );
      expect(document.body.textContent).toBe("");

      release();
      // The account's name and its code are elements of their own inside the switcher.
      await screen.findAllByText(
        (_, element) => element?.textContent === finalText,
      );
      observer.disconnect();
      const final = document.body.textContent;
      expect(snapshots.filter((text) => text !== "" && text !== final)).toEqual(
        [],
      );
    },
  );

  it("starts on the home page with the one settings link and no account chosen", async () => {
    await app.render("/");
    await screen.findByText("Select an account to get started");
    expect(linkTexts()).toEqual([["Settings", "/settings"]]);

    await userEvent.click(
      screen.getByRole("button", { name: "Select Account" }),
    );
    expect(
      screen.getAllByRole("menuitem").map((item) => item.textContent),
    ).toEqual(["Create New"]);
  });

  it("on the global settings page marks its link and still chooses no account", async () => {
    await seedAccounts();
    await app.render("/settings");
    const settings = await screen.findByRole("link", { name: "Settings" });
    expect(settings.getAttribute("data-status")).toBe("active");
    await userEvent.click(
      screen.getByRole("button", { name: "Select Account" }),
    );
    expect(
      screen.getAllByRole("menuitem").map((item) => item.textContent),
    ).toEqual(["Cash (USD)", "Savings (EUR)", "Create New"]);
  });

  it.each([
    ["", "Dashboard"],
    ["/transactions", "Transactions"],
    ["/categories", "Categories"],
    ["/settings", "Settings"],
  ])(
    "on an account page %s shows the four links with the highlight behind %s",
    async (page, link) => {
      await seedAccounts();
      await app.render(`/${CASH}${page}`);
      await screen.findByRole("button", { name: "Cash (USD)" });
      expect(linkTexts()).toEqual([
        ["Dashboard", `/${CASH}`],
        ["Transactions", `/${CASH}/transactions`],
        ["Categories", `/${CASH}/categories`],
        ["Settings", `/${CASH}/settings`],
      ]);
      expect(highlighted()).toEqual([link]);
      expect(
        screen.getByRole("link", { name: link }).getAttribute("data-status"),
      ).toBe("active");
    },
  );

  it("moves the highlight at once on a press and then goes to that page", async () => {
    await seedAccounts();
    const router = await app.render(`/${CASH}`);
    await screen.findByRole("button", { name: "Cash (USD)" });

    await userEvent.click(screen.getByRole("link", { name: "Categories" }));
    expect(highlighted()).toEqual(["Categories"]);
    await waitFor(() =>
      expect(router.state.location.pathname).toBe(`/${CASH}/categories`),
    );
    expect(highlighted()).toEqual(["Categories"]);
  });

  it("switches to another account's dashboard from the switcher", async () => {
    await seedAccounts();
    const router = await app.render(`/${CASH}/transactions`);
    await userEvent.click(
      await screen.findByRole("button", { name: "Cash (USD)" }),
    );
    await userEvent.click(
      screen.getByRole("menuitem", { name: "Savings (EUR)" }),
    );
    await waitFor(() =>
      expect(router.state.location.pathname).toBe(`/${SAVINGS}`),
    );
    expect(
      await screen.findByRole("button", { name: "Savings (EUR)" }),
    ).toBeTruthy();
    expect(highlighted()).toEqual(["Dashboard"]);
  });

  it("renders the account pages for an id that names no account", async () => {
    await app.render("/nosuchaccount/categories");
    await screen.findByRole("button", { name: "Select Account" });
    expect(highlighted()).toEqual(["Categories"]);
  });

  it.each(["/nosuchaccount/unknown", `/${CASH}/transactions/more`])(
    "answers the unknown address %s with Not Found beside the sidebar",
    async (path) => {
      // The router suggests a not-found view of the program's own; the default is wanted.
      vi.spyOn(console, "warn").mockImplementation(() => {});
      await app.render(path);
      await screen.findByText("Not Found");
      expect(screen.getByRole("img", { name: "logo" })).toBeTruthy();
      expect(screen.getByRole("heading", { name: "Pirm" })).toBeTruthy();
    },
  );

  it("replaces the whole window by the error view when the account list cannot load", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await app.execute("alter table accounts rename to accounts_away");
    try {
      await app.render("/", { retry: false });
      await screen.findByText("Something went wrong!");
      expect(screen.queryByRole("navigation")).toBeNull();

      // The view starts open outside a production build; its button folds it either way.
      const toggle = screen.getByRole("button", {
        name: /^(Show|Hide) Error$/,
      });
      const before = toggle.textContent;
      await userEvent.click(toggle);
      expect(toggle.textContent).toBe(
        before === "Show Error" ? "Hide Error" : "Show Error",
      );
    } finally {
      await app.execute("alter table accounts_away rename to accounts");
    }
  });
});
