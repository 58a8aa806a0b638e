#!/usr/bin/env bash
# kalm without a name in a directory of files and subdirectories: the list
# fills the main window, a file in a subdirectory is picked and edited, Esc
# from it unchanged shows the list again, and F10 from the next one ends.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files/sub" "$files/docs"
printf 'a text\n' >"$files/a.txt"
printf 'b text\r\n' >"$files/b.txt"
printf 'c text\n' >"$files/sub/c.txt"

e2e_start 80 25
e2e_past_start_box
e2e_wait_text ' Directory: '
e2e_wait_at 1 1 ' A.TXT          B.TXT          DOCS\          SUB\           ..\'
# Upper-case S jumps among the directories.
e2e_type 'S'
e2e_keys Enter
e2e_wait_at 1 1 ' C.TXT          ..\'
e2e_keys Enter
e2e_wait_at 2 1 'c text'
e2e_wait_text 'SUB\C.TXT'
[ -f "$files/sub/C.bak" ] || e2e_fail "no start-up backup beside c.txt: $(ls "$files/sub")"
# The start message goes with the first key; Esc then leaves the unchanged
# file for the list.
e2e_keys Right
e2e_wait_text 'ESC=New'
e2e_keys Escape
e2e_wait_at 1 1 ' A.TXT          B.TXT          DOCS\          SUB\           ..\'
e2e_type 'b'
e2e_keys Enter
e2e_wait_at 2 1 'b text'
e2e_keys Right
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$files/sub/c.txt")" = "c text" ] || e2e_fail "c.txt changed"
[ "$(cat "$files/b.txt")" = "$(printf 'b text\r\n')" ] || e2e_fail "b.txt changed"
e2e_check_restored
echo PASS
