#!/usr/bin/env bash
# Ctrl-K W through a real terminal: a marked block goes to a new file named
# in the file-name dialog; the text keeps its own name and is not changed,
# so Esc leaves without a question.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
printf 'first line\nsecond line\nthird line\n' >"$files/whole.txt"

e2e_start 80 25 whole.txt
e2e_past_start_box
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1     whole.txt'

# The block from "line" on the first line to "second" on the second.
e2e_keys Right Right Right Right Right Right C-k b Down C-k k
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 7 '
e2e_keys C-k w
e2e_wait_text ' File name '
e2e_type 'part.txt'
e2e_keys Enter
part() { [ -f "$files/PART.TXT" ] && [ "$(od -An -c "$files/PART.TXT" | tr -d ' \n')" = "$(printf 'line\nsecond' | od -An -c | tr -d ' \n')" ]; }
e2e_poll part || e2e_fail "PART.TXT does not hold the block: $(od -c "$files/PART.TXT" 2>&1)"
dialog_gone() { ! e2e_has_text ' File name '; }
e2e_poll dialog_gone || e2e_fail "the file-name dialog is still shown"
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 7     whole.txt'

e2e_keys Escape
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$files/whole.txt")" = "$(printf 'first line\nsecond line\nthird line')" ] || e2e_fail "whole.txt changed"
e2e_check_restored
echo PASS
