// What a user does in the driven window: press, type and read, by the texts on screen. Every
// step waits (with a limit) for what it needs, as a user would.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { PATIENCE, createWorld, waitFor, withTimeout } from "./harness.mjs";

const LIMIT = 15_000;

/** An XPath text literal for any text (quotes of both kinds included). */
function literal(text) {
  if (!text.includes('"')) return `"${text}"`;
  return `concat(${text
    .split('"')
    .map((part) => `"${part}"`)
    .join(`, '"', `)})`;
}

export const xpath = {
  button: (text) => `//button[normalize-space()=${literal(text)}]`,
  link: (text) => `//nav//a[normalize-space()=${literal(text)}]`,
  menuItem: (text) => `//*[@role="menuitem"][normalize-space()=${literal(text)}]`,
  option: (text) => `//*[@role="option"][normalize-space()=${literal(text)}]`,
  dialog: `//*[@role="dialog"]`,
  combobox: `//*[@role="dialog"]//button[@role="combobox"]`,
  input: (placeholder) => `//input[@placeholder=${literal(placeholder)}]`,
};

const isStale = (error) => error?.name === "StaleElementReferenceError";

/** The one shown element at `path`, once there is one. */
export async function find(page, path) {
  return waitFor(
    async () => {
      const found = await withTimeout(page.driver.findElements(By.xpath(path)), LIMIT, `looking up ${path}`);
      for (const element of found) {
        try {
          if (await withTimeout(element.isDisplayed(), LIMIT, `whether ${path} is shown`)) return element;
        } catch (error) {
          // Replaced by a render between the lookup and the look: looked up again.
          if (!isStale(error)) throw error;
        }
      }
      return undefined;
    },
    LIMIT,
    `an element at ${path}`,
  );
}

/**
 * Runs `act` on the shown element at `path`; when the page replaces the element meanwhile (a
 * render, a new page), the element is looked up again and `act` runs on the new one.
 */
export async function withElement(page, path, act) {
  const deadline = Date.now() + LIMIT * PATIENCE;
  for (;;) {
    const element = await find(page, path);
    try {
      return await act(element);
    } catch (error) {
      if (!isStale(error) || Date.now() > deadline) throw error;
    }
  }
}

/**
 * Whether a press at the element's centre would reach it: no closing layer above it, and no
 * opening or closing animation moving it or a box around it (the press would land where it was).
 * A menu, list or dialog still fading out is waited for too: it takes any press outside it for
 * a dismissal, so a press on its own trigger would open it and close it again at once.
 */
function reachable(page, element) {
  return page.run((target) => {
    const closing = document.querySelector(
      ':is([role="menu"], [role="listbox"], [role="dialog"], [role="alertdialog"])[data-state="closed"]',
    );
    if (closing !== null) return false;
    const moving = document
      .getAnimations()
      .some(
        (animation) =>
          animation.playState === "running" &&
          animation.effect?.getTiming().iterations !== Infinity &&
          animation.effect?.target instanceof Element &&
          animation.effect.target.contains(target),
      );
    if (moving) return false;
    let box = target.getBoundingClientRect();
    // Out of the window, it is scrolled to first, as a person would scroll to it.
    if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) {
      target.scrollIntoView({ block: "center", inline: "center" });
      box = target.getBoundingClientRect();
    }
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return hit !== null && target.contains(hit);
  }, element);
}

/** Waits until no opening or closing animation (a menu's, a dialog's) still moves anything. */
export function settled(page) {
  return waitFor(
    () =>
      page.run(() =>
        document
          .getAnimations()
          .every((animation) => animation.playState !== "running" || animation.effect?.getTiming().iterations === Infinity),
      ),
    LIMIT,
    "the window to settle",
  );
}

export async function press(page, path) {
  await withElement(page, path, async (element) => {
    const deadline = Date.now() + LIMIT * PATIENCE;
    for (;;) {
      await waitFor(() => reachable(page, element), LIMIT, `${path} to take a press`);
      try {
        return await withTimeout(element.click(), LIMIT, `pressing ${path}`);
      } catch (error) {
        // Something came over the element after the look: the driver refused before pressing
        // anything, so pressing again once it is reachable is not a second press.
        if (error?.name !== "ElementClickInterceptedError" || Date.now() > deadline) throw error;
      }
    }
  });
}

export async function type(page, path, text) {
  await withElement(page, path, (element) =>
    withTimeout(element.sendKeys(text), LIMIT, `typing into ${path}`),
  );
}

/**
 * Waits until no list (a select's, a combobox's) is open and the focus is back on the control
 * that opened it. A list hands the focus back when its closing animation ends; keys typed before
 * then would land on that control instead of the next field.
 */
export async function listClosed(page) {
  let seen;
  await waitFor(
    async () => {
      seen = await page.run(() => ({
        listOpen: document.querySelector('[role="listbox"]') !== null,
        focus: `${document.activeElement?.localName}[role=${document.activeElement?.getAttribute("role")}]`,
      }));
      return !seen.listOpen && seen.focus.endsWith("[role=combobox]");
    },
    LIMIT,
    "the list to close and give the focus back",
  ).catch((error) => {
    throw new Error(`${error.message}; last seen ${JSON.stringify(seen)}`);
  });
}

/**
 * Chooses `option` in the open select list with the keyboard, as a user moving through the list
 * does: once the list has placed itself and taken the focus, the option takes the focus and Enter
 * chooses it. A press would not do: the list ignores the first pointer release that reaches it
 * unless the pointer has moved since the list opened, and on a loaded machine the release of the
 * press that opened it may come too early to be that one. Long lists also scroll inside the
 * pop-over, below its scroll buttons.
 */
export async function pickOption(page, option) {
  await waitFor(
    () => page.run(() => document.activeElement?.closest('[role="listbox"]') != null),
    LIMIT,
    "the list to take the focus",
  );
  await withElement(page, xpath.option(option), async (item) => {
    await page.run((element) => element.focus(), item);
    await waitFor(() => page.run((element) => element.hasAttribute("data-highlighted"), item), LIMIT, `${option} highlighted`);
    await withTimeout(item.sendKeys(Key.ENTER), LIMIT, `choosing ${option}`);
  });
  await listClosed(page);
}

/** Chooses `option` in the list that the combobox at `path` opens. */
export async function choose(page, path, option) {
  await press(page, path);
  await pickOption(page, option);
}

/**
 * Starts the program in a world of its own, ended after the test, and waits for the start page:
 * the database is open once it shows. `timeZone` is the program's TZ when given.
 */
export async function startAtStartPage(t, timeZone) {
  const world = await createWorld();
  t.after(() => world.close());
  if (timeZone) world.env.TZ = timeZone;
  const page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  return { world, page };
}

/** Waits until the window shows `text` somewhere. */
export function waitForText(page, text) {
  return waitFor(
    () => page.run((wanted) => document.body.innerText.includes(wanted), text),
    LIMIT,
    `the text ${JSON.stringify(text)}`,
  );
}

export function waitForPath(page, path) {
  return waitFor(
    () => page.run((wanted) => location.pathname === wanted, path),
    LIMIT,
    `the address ${path}`,
  );
}

/** The sidebar's links as [text, target, highlighted]. */
export function sidebarLinks(page) {
  return page.run(() =>
    [...document.querySelectorAll("nav a")].map((link) => [
      link.textContent.trim(),
      link.getAttribute("href"),
      link.dataset.checked === "true",
    ]),
  );
}

/**
 * How each sidebar link lays out its icon and its text: [text, same row, gap in pixels from the
 * icon to the text's first letter], where the same row means the icon's middle lies within the
 * text's line.
 */
export function sidebarLinkLayout(page) {
  return page.run(() =>
    [...document.querySelectorAll("nav a")].map((link) => {
      const icon = link.querySelector("svg").getBoundingClientRect();
      const walker = document.createTreeWalker(link, NodeFilter.SHOW_TEXT);
      let node;
      while ((node = walker.nextNode()) && !node.textContent.trim());
      const range = document.createRange();
      range.setStart(node, node.textContent.search(/\S/));
      range.setEnd(node, node.textContent.length);
      const rects = [...range.getClientRects()];
      const text = rects[rects.length - 1];
      const middle = icon.top + icon.height / 2;
      return [
        link.textContent.trim(),
        middle > text.top && middle < text.bottom,
        Math.round(text.left - icon.right),
      ];
    }),
  );
}

/** The messages under the dialog's fields. */
export function fieldMessages(page) {
  return page.run(() =>
    [...document.querySelectorAll('[role="dialog"] [data-slot="form-message"]')].map(
      (message) => message.textContent,
    ),
  );
}

/** The rows of the accounts table, read from the program's database file. */
export function storedAccounts(world) {
  const file = join(world.folders.XDG_DATA_HOME, "com.user.pirm", "app.db");
  const out = execFileSync(
    "sqlite3",
    ["-readonly", "-json", file, "select id, name, currency from accounts"],
    { encoding: "utf8" },
  );
  return out.trim() ? JSON.parse(out) : [];
}

/** Opens the account dialog for a new account through the switcher. */
export async function openCreation(page, switcherText = "Select Account") {
  await press(page, xpath.button(switcherText));
  await press(page, xpath.menuItem("Create New"));
  await find(page, xpath.dialog);
}

/**
 * Chooses a currency as a person who types its code does: the list filters as the search is
 * typed, and once `code` is the highlighted option, Enter chooses it. A press on the option could
 * land where it was before the list shrank to the matches.
 */
export async function chooseCurrency(page, search, code) {
  await press(page, xpath.combobox);
  const input = xpath.input("Search currency...");
  await type(page, input, search);
  await waitFor(
    () =>
      page.run(
        (wanted) => document.querySelector('[role="option"][aria-selected="true"]')?.textContent === wanted,
        code,
      ),
    LIMIT,
    `${code} highlighted`,
  );
  await type(page, input, Key.ENTER);
  await listClosed(page);
}
