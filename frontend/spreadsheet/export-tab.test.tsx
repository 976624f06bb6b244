import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, expect, it, vi } from "vitest";
import "@/ui/test-dom";
import type * as Storage from "@/storage";
import {
  describeWithSqlService,
  startSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { installWithFakeFiles, type FakeFiles } from "./testing/file-service";

describeWithSqlService("the export tab", () => {
  let service: SqlService;
  let fake: FakeFiles;
  let storage: typeof Storage;
  let ExportTab: typeof import("./export-tab").ExportTab;

  // The workbook library is large: on a busy machine loading it takes a while.
  vi.setConfig({ testTimeout: 30_000 });

  beforeAll(async () => {
    service = await startSqlService();
    fake = installWithFakeFiles(service);
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    storage = await import("@/storage");
    await import("exceljs");
    ({ ExportTab } = await import("./export-tab"));
  }, 60_000);

  afterEach(async () => {
    fake.files.clear();
    fake.calls.length = 0;
    await storage.appDb.delete(storage.accounts);
  });

  afterAll(async () => {
    vi.restoreAllMocks();
    await service.stop();
  });

  const show = () =>
    render(
      <>
        <ExportTab />
        <Toaster />
      </>,
    );
  const exportButton = () =>
    screen.getByRole("button", { name: "Export Data" });
  const addAccount = () =>
    storage.appDb
      .insert(storage.accounts)
      .values({ name: "Cash", currency: "EUR" });

  it("says there is nothing to export without accounts, and writes nothing", async () => {
    show();
    expect(screen.getByRole("heading", { level: 2 })).toHaveProperty(
      "textContent",
      "Export",
    );
    await userEvent.click(exportButton());
    await screen.findByText("No accounts found. No data to export.");
    expect(fake.calls).toEqual([]);
    expect(
      screen.queryByText(
        "Data has been exported to the download folder successfully.",
      ),
    ).toBeNull();
  });

  it("is busy until the file is written, then reports success", async () => {
    await addAccount();
    show();
    const release = fake.holdCreates();
    await userEvent.click(exportButton());
    await waitFor(() =>
      expect(fake.calls.map(({ key }) => key)).toEqual(["plugin:fs|create"]),
    );
    expect(exportButton()).toHaveProperty("disabled", true);
    release();
    await screen.findByText(
      "Data has been exported to the download folder successfully.",
    );
    expect(exportButton()).toHaveProperty("disabled", false);
    expect(fake.files.size).toBe(1);
  });

  it("reports a refused write with its own text, and can be started again", async () => {
    await addAccount();
    show();
    fake.failNextWrite("forbidden path: /elsewhere");
    await userEvent.click(exportButton());
    await screen.findByText("An error occured while trying to export.");
    expect(exportButton()).toHaveProperty("disabled", false);
  });
});
