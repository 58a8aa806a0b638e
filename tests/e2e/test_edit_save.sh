#!/usr/bin/env bash
# Real editing in a real terminal: open a file, type with auto-indent, save
# with F2 (CR LF, the previous version kept as the backup), leave with F10.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
printf 'alpha\r\nbeta\r\n' >"$files/notes.txt"

e2e_start 80 25 notes.txt
e2e_past_start_box
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert  '
e2e_wait_at 2 1 'alpha'
e2e_keys Right
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 2 '
e2e_type 'X'
e2e_keys Enter
e2e_type '  indented'
e2e_keys Enter
e2e_type 'next'
e2e_wait_at 4 1 '  nextlpha'
e2e_wait_at 1 1 'KALMit V1.0   Line 3     Col 7 '
e2e_keys F2

saved() { [ "$(od -An -c "$files/notes.txt" | tr -d ' \n')" = "$(printf 'aX\r\n  indented\r\n  nextlpha\r\nbeta\r\n' | od -An -c | tr -d ' \n')" ]; }
e2e_poll saved || e2e_fail "notes.txt not saved as expected: $(od -c "$files/notes.txt")"
[ "$(cat "$files/notes.bak")" = "$(printf 'alpha\r\nbeta\r\n')" ] || e2e_fail "notes.bak is not the old version"

# F10 leaves at once, even after further changes, and saves nothing more.
e2e_type 'zz'
e2e_wait_at 4 1 '  nextzzlpha'
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
saved || e2e_fail "F10 changed the file"
e2e_check_restored
echo PASS
