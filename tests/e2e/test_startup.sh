#!/usr/bin/env bash
# The start-up box on a real terminal: its lines where they belong, any key
# goes on, the main window's frame follows, and the end is clean.
. "$(dirname "$0")/lib.sh" "$1"

e2e_start 80 25 notes.txt
e2e_wait_at 6 35 "Version 1.0"
e2e_wait_at 10 26 "Press Any Key to Continue..."
# The box is framed: its top left corner at row 3, column 10.
e2e_has_at 3 10 "╔" || e2e_has_at 3 10 "┌" || e2e_has_at 3 10 "█" || e2e_fail "no frame of the box"
e2e_keys x

# After the key the main window fills rows 0..23 with its frame, while the
# program waits there (once it edits); or the program ends at once.
e2e_finish_after_key
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "exit status $E2E_STATUS"
[ -z "$(e2e_stderr)" ] || e2e_fail "stderr: $(e2e_stderr)"
e2e_check_restored
echo PASS
