import { clsx, type ClassValue } from "clsx";
import { createTailwindMerge, getDefaultConfig } from "tailwind-merge";

// Tailwind's own merge rules, no extension. Every kit part calls this on every render, so the
// result for each joined string is kept in a cache bounded at 500 entries.
const mergeTailwindClasses = createTailwindMerge(() => ({
  ...getDefaultConfig(),
  cacheSize: 500,
}));

export type { ClassValue };

/**
 * Joins class values (strings, numbers, arrays, records of class -> condition; falsy values
 * skipped) and drops every class that a later class of the same utility group overrides.
 */
export function mergeClassNames(...inputs: ClassValue[]): string {
  return mergeTailwindClasses(clsx(inputs));
}
