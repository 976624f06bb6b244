import { createFileRoute } from "@tanstack/react-router";
import { component } from "@/dashboard/dashboard-page";

export const Route = createFileRoute("/$accountId/_layout/")({ component });
