#!/usr/bin/env bash
# A paste in a real terminal: hundreds of keys arrive at once, far more than
# the typeahead buffer holds. Every one of them ends up in the text (saved
# with LF: the empty file has no line ends of its own).
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
: >"$files/paste.txt"

e2e_start 80 25 paste.txt
e2e_past_start_box
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1     paste.txt  Indent  Insert  '

# 80 lines of about 20 characters, sent as one burst (CR is Enter).
paste=""
expected=""
for n in $(seq 1 80); do
    paste="${paste}pasted line number $n"$'\r'
    expected="${expected}pasted line number $n"$'\n'
done
e2e_type "$paste"
e2e_wait_at 1 1 'KALMit V1.0   Line 81    Col 1 '
e2e_wait_at 21 1 'pasted line number 80'
e2e_keys F2

saved() { [ "$(od -An -c "$files/paste.txt" | tr -d ' \n')" = "$(printf '%s' "$expected" | od -An -c | tr -d ' \n')" ]; }
e2e_poll saved || e2e_fail "paste.txt does not hold the whole paste: $(tr -d '\r' <"$files/paste.txt" | wc -l) lines"
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_restored
echo PASS
