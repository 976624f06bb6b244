import { Suspense } from "react";
import { BackupTab } from "@/backup/backup-tab";
import { ExportTab } from "@/spreadsheet/export-tab";
import { ImportTab } from "@/spreadsheet/import-tab";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/ui/tabs";
import { AccountsTab } from "./accounts-tab";

/**
 * The whole-database tasks, at "/settings" and inside an account alike. The chosen tab is not
 * remembered: every mount starts on the accounts, and only the active panel is mounted.
 */
function SettingsPage() {
  return (
    <div className="flex flex-col gap-4 p-6">
      <h1 className="text-2xl font-bold">Settings</h1>
      <Tabs defaultValue="accounts">
        <TabsList>
          <TabsTrigger value="accounts">Accounts</TabsTrigger>
          <TabsTrigger value="backup">Backup</TabsTrigger>
          <TabsTrigger value="export">Export</TabsTrigger>
          <TabsTrigger value="import">Import</TabsTrigger>
        </TabsList>
        <Suspense fallback={null}>
          <TabsContent value="accounts">
            <AccountsTab />
          </TabsContent>
          <TabsContent value="backup">
            <BackupTab />
          </TabsContent>
          <TabsContent value="export">
            <ExportTab />
          </TabsContent>
          <TabsContent value="import">
            <ImportTab />
          </TabsContent>
        </Suspense>
      </Tabs>
    </div>
  );
}

export const component = SettingsPage;
