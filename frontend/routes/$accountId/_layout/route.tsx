import { createFileRoute } from "@tanstack/react-router";
import { component } from "@/shell/account-layout";

export const Route = createFileRoute("/$accountId/_layout")({ component });
