// Every schema of the page is built from zod's small build, imported from here: this module
// loads the English messages, which that build leaves out, before any schema checks a value.
import { en } from "zod/locales";
import { z } from "zod/mini";

z.config(en());

export { z };

/** Refuses the value a transformation was given, with `message`. */
export function refuse(context: z.core.ParsePayload, message: string): never {
  context.issues.push({ code: "custom", message, input: context.value });
  return z.NEVER;
}
