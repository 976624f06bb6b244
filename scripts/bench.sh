#!/usr/bin/env bash
# Runs the benchmarks (never part of `make test`). The start-up and bridge benchmarks open
# windows, so they get a virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

with_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$@"
  else
    "$@"
  fi
}

for bench in "$build"/bench/*_bench; do
  case "$(basename "$bench")" in startup_bench | bridge_bench | sql_bench) continue ;; esac
  echo "== $(basename "$bench")"
  "$bench"
done

# The service's calls wake two threads, which a loaded machine delays now and then: medians of
# interleaved repetitions compare it with raw SQLite on equal terms.
echo "== sql_bench"
"$build/bench/sql_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true

echo "== bridge_bench"
with_display "$build/bench/bridge_bench" --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true

echo "== front-end benchmarks (vitest bench, through pirm-sql-lines)"
(cd frontend && PIRM_SQL_SERVICE="$(realpath "../$build")/pirm-sql-lines" npx vitest bench --run)

echo "== startup_bench"
with_display "$build/bench/startup_bench" "${STARTUP_RUNS:-21}"

echo "== hand-over of a deep link (end to end)"
(cd e2e && PIRM_EXE="$(realpath "../$build")/pirm" node bench/handover.mjs "${HANDOVER_RUNS:-20}")

echo "== spreadsheet export of 20,000 transactions (end to end)"
(cd e2e && PIRM_EXE="$(realpath "../$build")/pirm" node bench/export.mjs "${EXPORT_RUNS:-3}")

echo "== spreadsheet import of 10,000, 50,000 and 400,000 rows (end to end)"
(cd e2e && PIRM_EXE="$(realpath "../$build")/pirm" node bench/import.mjs "${IMPORT_RUNS:-3}")

echo "== spreadsheet import refusing a sheet that unpacks to 1.5 GiB (end to end)"
(cd e2e && PIRM_EXE="$(realpath "../$build")/pirm" node bench/import-hostile.mjs "${IMPORT_HOSTILE_RUNS:-3}")

echo "== transactions page over 50,000 transactions (end to end)"
(cd e2e && PIRM_EXE="$(realpath "../$build")/pirm" node bench/transactions.mjs "${TRANSACTIONS_RUNS:-5}")

echo "== cloud backup and restore of 50,000 transactions over the stand-in drive (end to end)"
(cd e2e && PIRM_EXE="$(realpath "../$build")/pirm" node bench/backup.mjs "${BACKUP_RUNS:-3}")

echo "== dashboard of 12 widgets over 50,000 transactions (end to end)"
(cd e2e && PIRM_EXE="$(realpath "../$build")/pirm" node bench/dashboard.mjs "${DASHBOARD_RUNS:-7}")
