/** The failure's own message, or `otherwise` when it carries none. */
export function failureMessage(failure: unknown, otherwise: string): string {
  if (failure instanceof Error && failure.message) return failure.message;
  if (typeof failure === "string" && failure) return failure;
  return otherwise;
}
