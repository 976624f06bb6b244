import { Outlet } from "@tanstack/react-router";
import { Toaster } from "sonner";
import { DeferredAccountDialog } from "@/accounts/deferred-account-dialog";
import { Sidebar } from "./sidebar";

/** The frame of every page: the account dialog, the sidebar, the page and the toasts. */
export function RootLayout() {
  return (
    <div className="flex h-screen w-screen">
      <DeferredAccountDialog />
      <Sidebar />
      <main className="flex-1 overflow-y-auto">
        <Outlet />
      </main>
      <Toaster richColors position="top-center" />
    </div>
  );
}
