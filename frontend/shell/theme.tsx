import {
  createContext,
  useCallback,
  useContext,
  useLayoutEffect,
  useMemo,
  useState,
  type ReactNode,
} from "react";

export type Theme = "dark" | "light" | "system";

const themeCycle: readonly string[] = [
  "dark",
  "light",
  "system",
] satisfies Theme[];

interface ThemeContextValue {
  /** The chosen value as stored; a stored text that is none of the three is kept as it is. */
  theme: string;
  setTheme: (theme: Theme) => void;
  /** Moves to the next value of "dark", "light", "system"; an unknown value moves to "dark". */
  toggleTheme: () => void;
}

const ThemeContext = createContext<ThemeContextValue | undefined>(undefined);

interface ThemeProviderProps {
  children?: ReactNode;
  defaultTheme?: Theme;
  storageKey?: string;
}

export function ThemeProvider({
  children,
  defaultTheme = "system",
  storageKey = "pirm-ui-theme",
}: ThemeProviderProps) {
  const [theme, setCurrent] = useState(
    () => localStorage.getItem(storageKey) || defaultTheme,
  );

  useLayoutEffect(() => applyTheme(theme), [theme]);

  const choose = useCallback(
    (next: string) => {
      localStorage.setItem(storageKey, next);
      setCurrent(next);
    },
    [storageKey],
  );
  const value = useMemo<ThemeContextValue>(
    () => ({
      theme,
      setTheme: choose,
      toggleTheme: () =>
        choose(themeCycle[(themeCycle.indexOf(theme) + 1) % themeCycle.length]),
    }),
    [theme, choose],
  );

  return (
    <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>
  );
}

export function useTheme(): ThemeContextValue {
  const context = useContext(ThemeContext);
  if (!context) throw new Error("useTheme must be used inside a ThemeProvider");
  return context;
}

/**
 * Puts the theme's class on the root element; under "system" the class follows the system's
 * colour preference. The returned function takes the class (and the watch) away again, so that
 * a class left by an unknown stored value does not outlive it.
 */
function applyTheme(theme: string): () => void {
  const root = document.documentElement;
  let applied: string | undefined;
  const setClass = (name: string) => {
    root.classList.remove("light", "dark");
    try {
      root.classList.add(name);
      applied = name;
    } catch {
      // A stored text that cannot be a class name leaves no theme class: the light tokens apply.
    }
  };
  const removeClass = () => {
    if (applied) root.classList.remove(applied);
  };
  if (theme !== "system") {
    setClass(theme);
    return removeClass;
  }
  const prefersDark = window.matchMedia("(prefers-color-scheme: dark)");
  const follow = () => setClass(prefersDark.matches ? "dark" : "light");
  follow();
  prefersDark.addEventListener("change", follow);
  return () => {
    prefersDark.removeEventListener("change", follow);
    removeClass();
  };
}
