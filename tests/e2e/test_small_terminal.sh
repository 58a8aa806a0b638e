#!/usr/bin/env bash
# A terminal smaller than 80 x 25 at start: kalm cannot set its screen size,
# ends with the run-time error report and status 1, and the terminal is as
# it was.
. "$(dirname "$0")/lib.sh" "$1"

e2e_start 70 20 notes.txt
e2e_wait_exit
[ "$E2E_STATUS" = "1" ] || e2e_fail "exit status $E2E_STATUS, expected 1"
grep -q "^kalm: run-time error 1208: " <(e2e_stderr) || e2e_fail "stderr: $(e2e_stderr)"
e2e_check_restored
echo PASS
