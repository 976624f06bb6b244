import { createFileRoute } from "@tanstack/react-router";
import { component } from "@/categories/categories-page";

export const Route = createFileRoute("/$accountId/_layout/categories")({
  component,
});
