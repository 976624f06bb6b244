import { createFileRoute } from "@tanstack/react-router";
import { component } from "@/shell/home-page";

export const Route = createFileRoute("/")({ component });
