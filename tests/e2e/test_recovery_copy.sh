#!/usr/bin/env bash
# A kill -9 in the middle of editing: the next kalm on the same file offers
# the recovery copy after the start-up box, and yes gives the unsaved text
# back. Two ways a copy is made: two seconds without a key, and a burst of
# more than 300 changes (killed well before two quiet seconds pass).
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
export XDG_STATE_HOME="$E2E_WORK/state"

start_on_notes() {
    rm -f "$E2E_WORK/status"
    e2e_start 80 25 notes.txt
    e2e_past_start_box
}

kill_kalm() {
    local pid
    pid=$(e2e_pid)
    [ -n "$pid" ] || e2e_fail "no kalm process"
    kill -9 "$pid"
    e2e_wait_exit
    e2e_tmux kill-server >/dev/null 2>&1
}

mkdir -p "$files"
printf 'alpha\r\n' >"$files/notes.txt"
start_on_notes
e2e_wait_at 2 1 'alpha'
e2e_type 'unsaved words '
e2e_wait_at 2 1 'unsaved words alpha'
has_copy() { compgen -G "$XDG_STATE_HOME/kalm/*.recover" >/dev/null; }
# Two quiet seconds, and the copy is there.
sleep 2
e2e_poll has_copy || e2e_fail "no recovery copy after two quiet seconds"
kill_kalm
[ "$(cat "$files/notes.txt")" = "$(printf 'alpha\r\n')" ] || e2e_fail "notes.txt changed"

start_on_notes
e2e_wait_text 'A recovery copy of notes.txt from '
e2e_wait_text 'Edit the recovery copy (y/n): '
e2e_keys y
e2e_wait_at 2 1 'unsaved words alpha'
e2e_keys F2
e2e_poll grep -q 'unsaved words' "$files/notes.txt" || e2e_fail "the recovered text was not saved"
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "exit status $E2E_STATUS"
[ -z "$(ls -A "$XDG_STATE_HOME/kalm")" ] || e2e_fail "a copy was left: $(ls "$XDG_STATE_HOME/kalm")"
e2e_tmux kill-server >/dev/null 2>&1

# More than 300 changes in one burst are kept at once, not after 2 s.
burst=$(printf 'x%.0s' $(seq 1 320))
start_on_notes
e2e_wait_at 2 1 'unsaved'
e2e_type "$burst"
e2e_wait_text 'Col 321'
kill_kalm
start_on_notes
e2e_wait_text 'Edit the recovery copy (y/n): '
e2e_keys y
e2e_wait_at 2 1 "${burst:0:78}"
e2e_keys F10
e2e_wait_exit
echo PASS
