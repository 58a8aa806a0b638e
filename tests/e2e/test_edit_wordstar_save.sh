#!/usr/bin/env bash
# The WordStar way through a real terminal: a new file is created empty,
# Ctrl-K S saves it with LF line ends, as a new file (the empty start-up
# copy becomes the backup), Ctrl-K D leaves without a question although the
# text changed again.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"

e2e_start 80 25 new.txt
e2e_past_start_box
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1     new.txt  Indent  Insert  '
[ -f "$files/new.txt" ] && [ ! -s "$files/new.txt" ] || e2e_fail "new.txt not created empty"
[ -f "$files/new.bak" ] && [ ! -s "$files/new.bak" ] || e2e_fail "new.bak not made empty"
e2e_type 'one'
e2e_keys Enter
e2e_type 'two'
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 4 '
e2e_keys C-k s

saved() { [ "$(od -An -c "$files/new.txt" | tr -d ' \n')" = "$(printf 'one\ntwo' | od -An -c | tr -d ' \n')" ]; }
e2e_poll saved || e2e_fail "new.txt not saved as expected: $(od -c "$files/new.txt")"
[ ! -s "$files/new.bak" ] || e2e_fail "new.bak is not the empty previous version"

e2e_type '!'
e2e_wait_at 3 1 'two!'
e2e_keys C-k d
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
saved || e2e_fail "Ctrl-K D changed the file"
e2e_check_restored
echo PASS
