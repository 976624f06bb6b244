import { createFileRoute } from "@tanstack/react-router";

// The account's routes hang below this one; it renders nothing but its child.
export const Route = createFileRoute("/$accountId")();
