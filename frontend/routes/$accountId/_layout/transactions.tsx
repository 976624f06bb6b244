import { createFileRoute } from "@tanstack/react-router";
import { component } from "@/transactions/transactions-page";

export const Route = createFileRoute("/$accountId/_layout/transactions")({
  component,
});
