#!/usr/bin/env bash
# Runs every formatter and linter in check mode: the front end's lint, type check and format
# check, and clang-format over the host's sources. Every check runs; the exit status reports them all.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()

echo "== front end (eslint, tsc, prettier)"
(cd frontend && npm run --silent check) || failed+=(frontend)

echo "== host (clang-format)"
mapfile -t sources < <(find host -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
if ((${#sources[@]})); then
  clang-format --dry-run --Werror "${sources[@]}" || failed+=(clang-format)
fi

if ((${#failed[@]})); then
  echo "failed checks: ${failed[*]}"
  exit 1
fi
echo "all checks passed"
