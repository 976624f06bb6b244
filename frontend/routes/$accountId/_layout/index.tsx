import { createFileRoute } from "@tanstack/react-router";
import { component } from "@/shell/blank-page";

export const Route = createFileRoute("/$accountId/_layout/")({ component });
