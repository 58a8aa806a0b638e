#!/usr/bin/env bash
# Keys typed while the terminal is too small wait unread: nothing happens
# unseen (not even F10, which would end the program), and once the screen
# is back they take effect in order.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
printf 'alpha\r\n' >"$files/notes.txt"
e2e_start 80 25 notes.txt
e2e_past_start_box
e2e_wait_at 2 1 'alpha'

e2e_resize 70 20
e2e_wait_at 0 0 "kalm needs a terminal of at least 80 x 25"
e2e_type 'typed small '
e2e_keys F2 F10
sleep 1
e2e_has_ended && e2e_fail "F10 typed on the small terminal ended kalm unseen"
[ "$(cat "$files/notes.txt")" = "$(printf 'alpha\r\n')" ] || e2e_fail "a save happened unseen"
e2e_has_text "kalm needs a terminal of at least 80 x 25" || e2e_fail "the notice went away"

e2e_resize 80 25
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$files/notes.txt")" = "$(printf 'typed small alpha\r\n')" ] ||
    e2e_fail "notes.txt: $(od -c "$files/notes.txt")"
e2e_check_restored
echo PASS
