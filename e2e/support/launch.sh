#!/bin/sh
# WebKitWebDriver starts this in place of the program, so that a test can read the program's
# standard output, standard error and exit status, and end it by its process id. Automation is
# asked for through the environment, so the program can be given the arguments of a user's launch.
PIRM_AUTOMATION=1 "$PIRM_EXE" "$@" >>"$PIRM_E2E_DIR/stdout" 2>>"$PIRM_E2E_DIR/stderr" &
pid=$!
echo "$pid" >"$PIRM_E2E_DIR/pid"
wait "$pid"
echo "$?" >"$PIRM_E2E_DIR/status"
