#!/usr/bin/env bash
# The terminal shrinks below 80 x 25 during the run: a one-line notice until
# it is large enough again, then the whole screen is back; a larger terminal
# shows the screen at the top left with the rest blank.
. "$(dirname "$0")/lib.sh" "$1"

e2e_start 80 25 notes.txt
e2e_wait_at 6 35 "Version 1.0"

e2e_resize 70 20
e2e_wait_at 0 0 "kalm needs a terminal of at least 80 x 25"
e2e_has_text "Version 1.0" && e2e_fail "the screen shows through the notice"

e2e_resize 79 30
e2e_wait_at 0 0 "kalm needs a terminal of at least 80 x 25"

e2e_resize 100 30
e2e_wait_at 6 35 "Version 1.0"
e2e_wait_at 10 26 "Press Any Key to Continue..."
e2e_has_text "kalm needs" && e2e_fail "the notice stayed"
# Right of column 80 and below row 25 nothing shows.
outside=""
while IFS= read -r line; do outside+="${line:80}"; done < <(e2e_capture)
outside+=$(e2e_capture | sed -n '26,30p')
[ -z "${outside// /}" ] || e2e_fail "text outside the 80 x 25 screen: '$outside'"

e2e_keys x
e2e_finish_after_key
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_restored
echo PASS
