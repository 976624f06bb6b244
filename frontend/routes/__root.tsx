import { createRootRoute } from "@tanstack/react-router";
import { RootLayout } from "@/shell/root-layout";

export const Route = createRootRoute({ component: RootLayout });
