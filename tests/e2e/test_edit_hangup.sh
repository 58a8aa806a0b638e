#!/usr/bin/env bash
# A hang-up in the middle of editing loses nothing: the unsaved text is
# written beside the file as notes.txt.SAV, and the file itself is left as
# it was saved.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
printf 'first\r\n' >"$files/notes.txt"

e2e_start 80 25 notes.txt
e2e_past_start_box
e2e_wait_at 2 1 'first'
e2e_keys End
e2e_type ' line'
e2e_keys Enter
e2e_type 'second'
e2e_wait_at 3 1 'second'
pid=$(e2e_pid)
[ -n "$pid" ] || e2e_fail "no kalm process"
kill -HUP "$pid"
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$files/notes.txt")" = "$(printf 'first\r\n')" ] || e2e_fail "notes.txt was changed"
[ "$(cat "$files/notes.txt.SAV")" = "$(printf 'first line\r\nsecond\r\n')" ] ||
    e2e_fail "the rescued text is wrong: $(od -c "$files/notes.txt.SAV" 2>&1)"
e2e_check_restored
echo PASS
