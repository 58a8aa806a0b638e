#!/usr/bin/env bash
# Esc after changes asks "Are you sure (y/n): "; n goes on editing, y ends
# without saving. WordStar keys work beside the PC keys.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
printf 'one\r\ntwo\r\n' >"$files/notes.txt"

e2e_start 80 25 notes.txt
e2e_past_start_box
e2e_wait_at 2 1 'one'
e2e_keys C-x            # WordStar "Line down" (also takes the start message away)
e2e_keys C-q d          # WordStar "End of line"
e2e_type '!'
e2e_wait_at 3 1 'two!'
e2e_keys Escape
e2e_wait_at 22 1 'Are you sure (y/n): '
e2e_type 'n'
e2e_poll sh -c "! tmux -L '$E2E_SOCKET' capture-pane -p -t kalm | grep -qF 'Are you sure'" ||
    e2e_fail "the question stayed"
e2e_type '?'
e2e_wait_at 3 1 'two!?'
e2e_keys Escape
e2e_wait_at 22 1 'Are you sure (y/n): '
e2e_type 'y'
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$files/notes.txt")" = "$(printf 'one\r\ntwo\r\n')" ] || e2e_fail "the file was changed"
e2e_check_restored
echo PASS
