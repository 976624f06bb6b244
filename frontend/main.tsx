// The database starts opening before the page's modules are fetched, parsed and run, so the two
// overlap; the page itself still renders nothing until the database is open and migrated.
import "@/index.css";
import { openDatabase } from "@/storage/opening";

// A failure is reported by the storage module, which waits for the same opening.
openDatabase().catch(() => {});
await import("@/shell/start");
