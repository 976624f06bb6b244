import { useState } from "react";
import { toast } from "sonner";
import { Button } from "@/ui/button";
import { exportAllAccounts } from "./export-data";

/** The settings page's export tab: one button that writes every account to a workbook. */
export function ExportTab() {
  const [busy, setBusy] = useState(false);

  const startExport = async () => {
    setBusy(true);
    try {
      if ((await exportAllAccounts()) === "no-accounts") {
        toast.error("No accounts found. No data to export.");
      } else {
        toast.success(
          "Data has been exported to the download folder successfully.",
        );
      }
    } catch (failure) {
      console.error(failure);
      toast.error("An error occured while trying to export.");
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      <h2 className="text-xl font-semibold">Export</h2>
      <Button
        className="w-96"
        loading={busy}
        onClick={() => void startExport()}
      >
        Export Data
      </Button>
    </div>
  );
}
