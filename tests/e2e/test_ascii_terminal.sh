#!/usr/bin/env bash
# Without a UTF-8 locale the code page 437 glyphs show as ASCII stand-ins:
# the start-up box's double lines as = and |, its block corners as #.
. "$(dirname "$0")/lib.sh" "$1"

E2E_LOCALE=C
e2e_start 80 25 notes.txt
e2e_wait_at 6 35 "Version 1.0"
e2e_wait_at 6 10 "|"
e2e_wait_at 6 69 "|"
e2e_wait_at 3 10 "#=========="
e2e_has_text "═" && e2e_fail "a box line came through as UTF-8"
e2e_keys x
e2e_wait_at 0 0 "+-----"
e2e_wait_at 1 0 "|KALMit V1.0"
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_restored
echo PASS
