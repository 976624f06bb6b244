import { lazy, Suspense, useState } from "react";
import { AccountDialogStore } from "./account-dialog-store";

// The form, its validation and the currency list are not drawn at start: they load with the
// dialog's first opening instead of delaying the window's first page.
const AccountDialog = lazy(() =>
  import("./account-dialog").then(({ AccountDialog }) => ({
    default: AccountDialog,
  })),
);

/** The account dialog, loaded when it first opens and mounted from then on. */
export function DeferredAccountDialog() {
  const open = AccountDialogStore((store) => store.open);
  const [wanted, setWanted] = useState(open);
  if (open && !wanted) setWanted(true);
  // A boundary of its own: while the dialog loads, the page around it stays as it is.
  return wanted ? (
    <Suspense fallback={null}>
      <AccountDialog />
    </Suspense>
  ) : null;
}
