#!/usr/bin/env bash
# Runs every check and suite: formatters and linters, the host's unit tests, the front end's tests
# and the end-to-end tests.
# Each suite runs even when an earlier one failed; the exit status reports them all.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
failed=()

echo "== formatters and linters"
bash scripts/check.sh || failed+=(check)

echo "== host unit tests (ctest)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || failed+=(host)

echo "== front-end tests (vitest)"
(cd frontend && PIRM_SQL_SERVICE="$(realpath "../$build")/pirm-sql-lines" npx vitest run --passWithNoTests) || failed+=(frontend)

if [ -f e2e/package.json ]; then
  echo "== end-to-end tests"
  (cd e2e && PIRM_EXE="$(realpath "../$build")/pirm" npm test) || failed+=(e2e)
fi

if ((${#failed[@]})); then
  echo "failed suites: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
