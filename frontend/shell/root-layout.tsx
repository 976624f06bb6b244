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
      {/* Positioned, so that what a page places absolutely without a box of its own (the hidden
          native select that a select keeps for its form) is placed, clipped and scrolled inside
          the page's scroll area, never against the document, which then outgrew the window. */}
      <main className="relative flex-1 overflow-y-auto">
        <Outlet />
      </main>
      <Toaster richColors position="top-center" />
    </div>
  );
}
