// The database starts opening before the page's modules are fetched, parsed and run, so the two
// overlap; the page itself still renders nothing until the database is open and migrated.
import "@/index.css";
import { openDatabase } from "@/storage/opening";

// A failure is reported by the opening itself, and the page then renders nothing.
openDatabase().catch(() => {});
void import("@/shell/start");
