import { defaultFilter } from "cmdk";
import { distance } from "fastest-levenshtein";

/**
 * The options that match `typed` by the command list's fuzzy score, best first; options of equal
 * score keep the order they came in. An empty text matches every option.
 */
export function rankByFuzzyScore(
  options: readonly string[],
  typed: string,
): string[] {
  if (typed === "") return [...options];
  return options
    .map((option) => ({ option, score: defaultFilter(option, typed) }))
    .filter(({ score }) => score > 0)
    .sort((a, b) => b.score - a.score)
    .map(({ option }) => option);
}

/**
 * Titles closest to the typed text first, by edit distance; titles equally far keep the
 * database's order. This decides the order among suggestions of equal fuzzy score.
 */
export function orderByEditDistance(
  titles: readonly string[],
  typed: string,
): string[] {
  return titles
    .map((title) => ({ title, distance: distance(title, typed) }))
    .sort((a, b) => a.distance - b.distance)
    .map(({ title }) => title);
}
