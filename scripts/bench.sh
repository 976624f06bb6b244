#!/usr/bin/env bash
# Runs the benchmarks (never part of `make test`). The start-up benchmark opens windows, so it
# gets a virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

for bench in "$build"/bench/*_bench; do
  [ "$(basename "$bench")" = startup_bench ] && continue
  echo "== $(basename "$bench")"
  "$bench"
done

echo "== front-end benchmarks (vitest bench, through pirm-sql-lines)"
(cd frontend && PIRM_SQL_SERVICE="$(realpath "../$build")/pirm-sql-lines" npx vitest bench --run)

echo "== startup_bench"
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/bench/startup_bench" "${STARTUP_RUNS:-15}"
else
  "$build/bench/startup_bench" "${STARTUP_RUNS:-15}"
fi

echo "== hand-over of a deep link (end to end)"
(cd e2e && PIRM_EXE="$(realpath "../$build")/pirm" node bench/handover.mjs "${HANDOVER_RUNS:-20}")
