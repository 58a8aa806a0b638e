#!/usr/bin/env bash
# Search and replace in a real terminal: Ctrl-F3 and Ctrl-Q F find their way
# through a long text, letters in either case; Ctrl-F4 replaces with the
# answers y, n and r; the file as saved.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
text_lines() {
    local i
    for ((i = 1; i <= 2000; i++)); do
        case $i in
        1500) printf 'the NEEDLE is here\r\n' ;;
        1900) printf 'another needle\r\n' ;;
        *) printf 'line %d: a %s\r\n' "$i" "$1" ;;
        esac
    done
}
text_lines fox >"$files/notes.txt"

e2e_start 80 25 notes.txt
e2e_past_start_box
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert  '

# Ctrl-F3 asks on the window's last row; Ctrl-F3 again ends the entry.
e2e_keys C-F3
e2e_wait_at 22 1 'Search text, text: '
e2e_type 'needle'
e2e_wait_at 22 1 'Search text, text: needle'
e2e_keys C-F3
e2e_wait_at 1 1 'KALMit V1.0   Line 1500  Col 5 '
e2e_wait_text 'the NEEDLE is here'
read -r row column _ <<<"$(e2e_cursor)"
[ "$column" = 5 ] || e2e_fail "cursor in column $column, not on the occurrence"
e2e_has_at "$row" 1 'the NEEDLE is here' || e2e_fail "the cursor is not on the occurrence's line"
e2e_has_at 22 1 'line 1' || e2e_fail "the prompt is still shown"

# Ctrl-Q F proposes the same text; Enter ends the entry there.
e2e_keys C-q f
e2e_wait_at 22 1 'Search text, text: needle'
e2e_keys Enter
e2e_wait_at 1 1 'KALMit V1.0   Line 1900  Col 9 '
e2e_wait_text 'another needle'

# Nothing further: the cursor stays.
e2e_keys S-F3
sleep 0.3
e2e_wait_at 1 1 'KALMit V1.0   Line 1900  Col 9 '

# Replace fox by cat from the text start: yes, yes, no, then the rest.
e2e_keys C-q r
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1 '
e2e_keys C-F4
e2e_wait_at 22 1 'Replace Text, Old text: needle'
e2e_type 'fox'
e2e_keys C-F4
e2e_wait_at 22 1 'New text: '
e2e_type 'cat'
e2e_keys C-F4
e2e_wait_at 22 1 'Prompt before replacing (y/n): '
e2e_type 'y'
e2e_wait_at 22 1 'Replace Yes/No/Rest (y/n/r): '
e2e_type 'y'
e2e_wait_at 2 1 'line 1: a cat'
e2e_type 'y'
e2e_wait_at 3 1 'line 2: a cat'
e2e_type 'n'
e2e_type 'r'
e2e_wait_at 1 1 'KALMit V1.0   Line 4     Col 11 '
e2e_wait_at 5 1 'line 4: a cat'
e2e_wait_at 4 1 'line 3: a fox'
e2e_has_at 22 1 'line 21: a cat' || e2e_fail "the question is still shown"

e2e_keys F2
expected=$(text_lines cat | sed '3s/cat/fox/' | od -An -c | tr -d ' \n')
saved() { [ "$(od -An -c "$files/notes.txt" | tr -d ' \n')" = "$expected" ]; }
e2e_poll saved || e2e_fail "notes.txt not saved as expected: $(head -c 200 "$files/notes.txt" | od -c)"

e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_restored
echo PASS
