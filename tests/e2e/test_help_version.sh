#!/usr/bin/env bash
# kalm --help and kalm --version alone print their text and end with status
# 0, without touching the terminal; with anything beside them the words are
# a file name and kalm starts as usual.
. "$(dirname "$0")/lib.sh" "$1"

out=$("$E2E_BIN" --help </dev/null 2>"$E2E_WORK/err") || e2e_fail "--help: status $?"
[[ "$out" == "Usage: kalm [FILE]"* ]] || e2e_fail "--help printed: $out"
[ -s "$E2E_WORK/err" ] && e2e_fail "--help wrote to stderr: $(cat "$E2E_WORK/err")"
[[ "$out" != *$'\e'* ]] || e2e_fail "--help sent escape sequences"

out=$("$E2E_BIN" --version </dev/null 2>"$E2E_WORK/err") || e2e_fail "--version: status $?"
[ "$out" = "kalm 1.0" ] || e2e_fail "--version printed: $out"

# Not alone: a file name.
e2e_start 80 25 --help me
e2e_wait_at 6 35 "Version 1.0"
e2e_keys x
e2e_wait_text "--help me"
echo PASS
