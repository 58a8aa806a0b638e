#!/usr/bin/env bash
# The file commands in a real terminal: F3, Enter on the proposed *.*, a
# file picked in the directory list, edited and saved with F2 (its LF line
# ends kept); Alt-F3 goes back to the file before, at its old position.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files/sub"
printf 'alpha\r\nbeta\r\n' >"$files/notes.txt"
printf 'one\ntwo\n' >"$files/other.txt"
printf 'inner\n' >"$files/sub/inner.txt"

e2e_start 80 25 notes.txt
e2e_past_start_box
e2e_wait_at 2 1 'alpha'
# Line 2, column 3: where notes.txt is left.
e2e_keys Down Right Right
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 3 '

e2e_keys F3
e2e_wait_text ' File name '
e2e_wait_at 5 23 '*.*'
e2e_keys Enter
e2e_wait_text ' Directory: '
e2e_wait_text 'OTHER.TXT'
e2e_wait_text 'F4-File mask'
# o jumps to the first file starting with O.
e2e_type 'o'
e2e_keys Enter
e2e_wait_at 2 1 'one'
e2e_wait_text 'FILES\OTHER.TXT'
e2e_type 'X'
e2e_wait_at 2 1 'Xone'
e2e_keys F2
saved() { [ "$(od -An -c "$files/other.txt" 2>/dev/null | tr -d ' \n')" = "$(printf 'Xone\ntwo\n' | od -An -c | tr -d ' \n')" ]; }
e2e_poll saved || e2e_fail "other.txt not saved as expected: $(od -c "$files/other.txt")"

# The recent files: the file used before the current one is preselected.
e2e_keys M-F3
e2e_wait_text '-- load file --'
e2e_wait_text 'notes.txt'
e2e_keys Enter
e2e_wait_at 2 1 'alpha'
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 3     notes.txt'
e2e_wait_cursor 3 3 1

e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$files/notes.txt")" = "$(printf 'alpha\r\nbeta\r\n')" ] || e2e_fail "notes.txt changed"
[ "$(cat "$files/sub/inner.txt")" = "inner" ] || e2e_fail "sub/inner.txt changed"
e2e_check_restored
echo PASS
