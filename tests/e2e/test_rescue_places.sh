#!/usr/bin/env bash
# A hang-up with unsaved text and an earlier rescue beside the file: the
# earlier one stays as it was, the text goes to the next free name, and
# stderr says where. A request to end (SIGTERM) is kept the same way.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)

edit_and_type() {
    mkdir -p "$files"
    printf 'alpha\r\n' >"$files/notes.txt"
    e2e_start 80 25 notes.txt
    e2e_past_start_box
    e2e_wait_at 2 1 'alpha'
    e2e_type "$1"
    e2e_wait_at 2 1 "$1"
    pid=$(e2e_pid)
    [ -n "$pid" ] || e2e_fail "no kalm process"
}

mkdir -p "$files"
printf 'an earlier rescue\r\n' >"$files/notes.txt.SAV"
edit_and_type 'first '
kill -HUP "$pid"
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "after SIGHUP: exit status $E2E_STATUS"
[ "$(cat "$files/notes.txt.SAV")" = "$(printf 'an earlier rescue\r\n')" ] ||
    e2e_fail "the earlier rescue was overwritten: $(od -c "$files/notes.txt.SAV")"
[ "$(cat "$files/notes.txt.SAV.1")" = "$(printf 'first alpha\r\n')" ] ||
    e2e_fail "no rescue in notes.txt.SAV.1: $(ls "$files")"
grep -qF "kalm: the unsaved text of notes.txt is kept in $(realpath "$files")/notes.txt.SAV.1" \
    <(e2e_stderr) || e2e_fail "stderr: $(e2e_stderr)"
e2e_cleanup

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalm-e2e.XXXXXX")
files=$(e2e_files)
mkdir -p "$files"
printf 'one\r\n' >"$files/notes.txt.SAV"
printf 'two\r\n' >"$files/notes.txt.SAV.1"
edit_and_type 'second '
kill -TERM "$pid"
e2e_wait_exit
[ "$E2E_STATUS" = "143" ] || e2e_fail "after SIGTERM: exit status $E2E_STATUS"
[ "$(cat "$files/notes.txt.SAV.2")" = "$(printf 'second alpha\r\n')" ] ||
    e2e_fail "no rescue in notes.txt.SAV.2: $(ls "$files")"
[ "$(cat "$files/notes.txt.SAV")" = "$(printf 'one\r\n')" ] &&
    [ "$(cat "$files/notes.txt.SAV.1")" = "$(printf 'two\r\n')" ] ||
    e2e_fail "an earlier rescue was changed"
echo PASS
