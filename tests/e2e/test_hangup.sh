#!/usr/bin/env bash
# The terminal goes away in the middle of editing (a hang-up signal, or the
# terminal window closed under the program): kalm ends at once, without
# spinning, and what was typed is kept in a .SAV file beside the text.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)

edit_and_type() {
    mkdir -p "$files"
    rm -f "$files"/*
    printf 'alpha\r\n' >"$files/notes.txt"
    e2e_start 80 25 notes.txt
    e2e_past_start_box
    e2e_wait_at 2 1 'alpha'
    e2e_type 'typed before the end '
    e2e_wait_at 2 1 'typed before the end alpha'
    pid=$(e2e_pid)
    [ -n "$pid" ] || e2e_fail "no kalm process"
}

rescued() {
    local f
    for f in "$files"/*; do
        case "${f,,}" in *.sav) grep -q 'typed before the end alpha' "$f" && return 0 ;; esac
    done
    return 1
}

# A hang-up signal: a normal end.
edit_and_type
kill -HUP "$pid"
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "after SIGHUP: exit status $E2E_STATUS"
rescued || e2e_fail "the typed text was not kept: $(ls "$files")"
[ "$(cat "$files/notes.txt")" = "$(printf 'alpha\r\n')" ] || e2e_fail "notes.txt itself was changed"
e2e_cleanup

# The terminal itself goes away.
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalm-e2e.XXXXXX")
files=$(e2e_files)
edit_and_type
e2e_tmux kill-server
gone() { ! kill -0 "$pid" 2>/dev/null; }
e2e_poll gone || e2e_fail "kalm still runs after its terminal went away"
rescued || e2e_fail "the typed text was not kept after the terminal went away: $(ls "$files")"
echo PASS
