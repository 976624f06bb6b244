#!/bin/sh
# WebKitWebDriver starts this in place of the program, so that a test can read the program's
# standard error and exit status, and end it by its process id.
"$PIRM_EXE" "$@" 2>>"$PIRM_E2E_DIR/stderr" &
pid=$!
echo "$pid" >"$PIRM_E2E_DIR/pid"
wait "$pid"
echo "$?" >"$PIRM_E2E_DIR/status"
