#!/usr/bin/env bash
# A Linux file stays a Linux file: a shell script opened, changed and saved
# with F2 keeps its LF line ends and still runs.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
printf '#!/bin/sh\necho one\necho two\n' >"$files/script.sh"
[ "$(sh "$files/script.sh")" = "$(printf 'one\ntwo')" ] || e2e_fail "the script does not run before"

e2e_start 80 25 script.sh
e2e_past_start_box
e2e_wait_at 2 1 '#!/bin/sh'
e2e_keys Down Down Down
e2e_type 'echo three'
e2e_keys Enter
e2e_wait_at 5 1 'echo three'
e2e_keys F2

saved() { [ "$(od -An -c "$files/script.sh" | tr -d ' \n')" = "$(printf '#!/bin/sh\necho one\necho two\necho three\n' | od -An -c | tr -d ' \n')" ]; }
e2e_poll saved || e2e_fail "script.sh not saved with LF: $(od -c "$files/script.sh")"
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
out=$(sh "$files/script.sh" 2>&1) || e2e_fail "the saved script fails: $out"
[ "$out" = "$(printf 'one\ntwo\nthree')" ] || e2e_fail "the saved script prints: $out"
e2e_check_restored
echo PASS
