import { createFileRoute } from "@tanstack/react-router";
import { component } from "@/accounts/settings-page";

export const Route = createFileRoute("/settings")({ component });
