import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ThemeProvider, useTheme } from "./theme";

const KEY = "pirm-ui-theme";

/** The system's colour preference, switchable while the page runs. */
function installSystemPreference(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    matches: dark,
    addEventListener: (_type: string, listener: () => void) =>
      listeners.add(listener),
    removeEventListener: (_type: string, listener: () => void) =>
      listeners.delete(listener),
  };
  window.matchMedia = ((media: string) => {
    expect(media).toBe("(prefers-color-scheme: dark)");
    return query;
  }) as unknown as typeof window.matchMedia;
  return {
    listeners,
    set(nowDark: boolean) {
      query.matches = nowDark;
      act(() => listeners.forEach((listener) => listener()));
    },
  };
}

function ThemeSwitch() {
  const { theme, setTheme, toggleTheme } = useTheme();
  return (
    <>
      <output>{theme}</output>
      <button onClick={toggleTheme}>toggle</button>
      <button onClick={() => setTheme("light")}>light</button>
    </>
  );
}

function renderTheme(storageKey?: string) {
  render(
    <ThemeProvider storageKey={storageKey}>
      <ThemeSwitch />
    </ThemeProvider>,
  );
}

const rootClasses = () => [...document.documentElement.classList];
const shownTheme = () => screen.getByRole("status").textContent;

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = "";
});
afterEach(() => {
  cleanup();
  document.documentElement.className = "";
});

describe("the start value", () => {
  it.each([
    ["nothing stored, system dark", null, true, "system", ["dark"]],
    ["nothing stored, system light", null, false, "system", ["light"]],
    ["an empty stored value", "", true, "system", ["dark"]],
    ["a stored choice", "light", true, "light", ["light"]],
    ["a stored text of none of the values", "sepia", true, "sepia", ["sepia"]],
    [
      "a stored text that cannot be a class name",
      "two words",
      true,
      "two words",
      [],
    ],
  ])("%s", (_case, stored, systemDark, theme, classes) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    installSystemPreference(systemDark);
    renderTheme();
    expect(shownTheme()).toBe(theme);
    expect(rootClasses()).toEqual(classes);
    expect(localStorage.getItem(KEY)).toBe(stored);
  });
});

it("cycles system, dark, light, system, storing each value and resolving system anew", async () => {
  const system = installSystemPreference(true);
  renderTheme();
  const toggle = screen.getByRole("button", { name: "toggle" });
  const seen: [string | null, string | null, string[]][] = [];
  for (let step = 0; step < 3; step++) {
    if (step === 2) system.set(false);
    await userEvent.click(toggle);
    seen.push([shownTheme(), localStorage.getItem(KEY), rootClasses()]);
  }
  expect(seen).toEqual([
    ["dark", "dark", ["dark"]],
    ["light", "light", ["light"]],
    ["system", "system", ["light"]],
  ]);
});

it("moves an unknown stored value to dark on toggle", async () => {
  localStorage.setItem(KEY, "sepia");
  installSystemPreference(false);
  renderTheme();
  await userEvent.click(screen.getByRole("button", { name: "toggle" }));
  expect([shownTheme(), localStorage.getItem(KEY), rootClasses()]).toEqual([
    "dark",
    "dark",
    ["dark"],
  ]);
});

it("follows the system preference live under system, and stops once a theme is chosen", async () => {
  const system = installSystemPreference(false);
  renderTheme("custom-key");
  system.set(true);
  expect(rootClasses()).toEqual(["dark"]);
  system.set(false);
  expect(rootClasses()).toEqual(["light"]);

  system.set(true);
  await userEvent.click(screen.getByRole("button", { name: "light" }));
  expect(localStorage.getItem("custom-key")).toBe("light");
  expect(system.listeners.size).toBe(0);
  system.set(true);
  expect(rootClasses()).toEqual(["light"]);
});

it("keeps other classes of the root element", async () => {
  document.documentElement.classList.add("keep");
  installSystemPreference(true);
  renderTheme();
  await userEvent.click(screen.getByRole("button", { name: "light" }));
  expect(rootClasses()).toEqual(["keep", "light"]);
});

it("refuses to be used outside a ThemeProvider", () => {
  expect(() => render(<ThemeSwitch />)).toThrow("ThemeProvider");
});
