import type { Logger } from "drizzle-orm/logger";

/** "Query: <sql>", then " -- params: [..]" with each parameter as JSON when there are any. */
export function formatStatement(query: string, params: unknown[]): string {
  if (params.length === 0) return `Query: ${query}`;
  return `Query: ${query} -- params: [${params.map(paramText).join(", ")}]`;
}

function paramText(param: unknown): string {
  try {
    return JSON.stringify(param) ?? String(param);
  } catch {
    return String(param);
  }
}

/** Writes every statement to the developer console before it is sent. */
export const statementLog: Logger = {
  logQuery(query, params) {
    console.log(formatStatement(query, params));
  },
};
