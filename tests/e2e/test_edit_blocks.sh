#!/usr/bin/env bash
# Blocks through a real terminal: WordStar marks, copy, move, cut and paste,
# a MultiMate move, and a block printed with Ctrl-K P and Alt-F8 into the
# file KALM_PRINTER names (exactly the block, CR LF line ends).
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
printf 'abc def\nghi jkl\nmno' >"$files/blocks.txt"
export KALM_PRINTER="$files/printer.out"

e2e_start 80 25 blocks.txt
e2e_past_start_box
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1     blocks.txt'

# Ctrl-K B, four steps, Ctrl-K K: the block is "abc ". Ctrl-K C copies it
# to the end of the second line, the cursor in front of the copy.
e2e_keys C-k b Right Right Right Right C-k k
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 5 '
e2e_keys Down End C-k c
e2e_wait_at 3 1 'ghi jklabc  '
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 8 '

# Ctrl-K V moves the first line's "abc " to the cursor.
e2e_keys C-k v
e2e_wait_at 2 1 'def '
e2e_wait_at 3 1 'ghi jklabc abc '
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 8 '

# Ctrl-K Y cuts "ghi " into the paste buffer, Ctrl-U brings it back twice.
e2e_keys Home C-k b Right Right Right Right C-k k C-k y
e2e_wait_at 3 1 'jklabc abc '
e2e_keys C-u C-u
e2e_wait_at 3 1 'ghi ghi jklabc abc '

# A MultiMate move: Alt-F6, mark "mno", Alt-F6, the insert point, Alt-F6.
e2e_keys Down M-F6
e2e_wait_at 22 1 'Move block, mark blockend'
e2e_keys Right Right Right M-F6
e2e_wait_at 22 1 'Move block, mark insert'
e2e_keys Up Up Home M-F6
e2e_wait_at 2 1 'mnodef '
e2e_wait_at 4 1 '    '
[ -z "$(e2e_row 22 | tr -d ' │║')" ] || e2e_fail "the marking message is still shown"

# The block "def\nghi" to the printer, once with each key.
e2e_keys Right Right Right C-k b Down C-k k C-k p
printed() { [ "$(od -An -c "$files/printer.out" 2>/dev/null | tr -d ' \n')" = "$(printf "$1" | od -An -c | tr -d ' \n')" ]; }
e2e_poll printed 'def\r\nghi' || e2e_fail "printer.out after Ctrl-K P: $(od -c "$files/printer.out")"
e2e_keys M-F8
e2e_poll printed 'def\r\nghidef\r\nghi' || e2e_fail "printer.out after Alt-F8: $(od -c "$files/printer.out")"

e2e_keys F2
saved() { [ "$(od -An -c "$files/blocks.txt" | tr -d ' \n')" = "$(printf 'mnodef \nghi ghi jklabc abc \n' | od -An -c | tr -d ' \n')" ]; }
e2e_poll saved || e2e_fail "blocks.txt not saved as expected: $(od -c "$files/blocks.txt")"
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_restored
echo PASS
