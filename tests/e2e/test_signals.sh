#!/usr/bin/env bash
# Signals from outside: a hang-up ends the program normally, a break does
# not end it (but leaves a numeric prompt with "Break"), a stop gives the
# shell its screen until the program continues, a request to end (SIGTERM,
# SIGQUIT) keeps the edited text as a hang-up does, and fatal signals leave
# the terminal as it was.
. "$(dirname "$0")/lib.sh" "$1"

start_and_wait() {
    e2e_cleanup
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalm-e2e.XXXXXX")
    e2e_start 80 25 notes.txt
    e2e_wait_at 10 26 "Press Any Key to Continue..."
    pid=$(e2e_pid)
    [ -n "$pid" ] || e2e_fail "no kalm process"
}

# SIGHUP: the terminal is gone; a normal end with status 0.
start_and_wait
kill -HUP "$pid"
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "after SIGHUP: exit status $E2E_STATUS"
e2e_check_restored

# SIGINT: the break flag, not the end.
start_and_wait
kill -INT "$pid"
sleep 0.2
e2e_has_ended && e2e_fail "SIGINT ended the program"
e2e_wait_at 6 35 "Version 1.0"

# SIGTSTP and SIGCONT: the shell's screen while stopped, then ours again.
kill -TSTP "$pid"
is_shell_screen() { [ "$(e2e_alternate_screen)" = "0" ]; }
is_program_screen() { [ "$(e2e_alternate_screen)" = "1" ] && e2e_has_at 6 35 "Version 1.0"; }
e2e_poll is_shell_screen || e2e_fail "the shell's screen did not come back on SIGTSTP"
kill -CONT "$pid"
e2e_poll is_program_screen || e2e_fail "the program's screen did not come back on SIGCONT"
e2e_keys x
e2e_finish_after_key
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "after SIGINT and a stop: exit status $E2E_STATUS"
e2e_check_restored

# SIGINT while the editor asks for a line number: the prompt is left with
# the run-time error "Break" at once, with no key typed; editing goes on.
start_and_wait
e2e_keys Space
e2e_wait_at 1 1 "KALMit V1.0"
e2e_keys C-F2
e2e_wait_at 22 1 "Go to line:"
kill -INT "$pid"
e2e_wait_text "Break"
e2e_keys Space
e2e_keys x
e2e_wait_at 2 1 "x"
e2e_has_ended && e2e_fail "the break ended the program"
e2e_keys F10
e2e_wait_exit
e2e_check_restored

# SIGTERM and SIGQUIT in the middle of editing: the unsaved text is kept in
# notes.txt.SAV, the file itself is untouched, the status is the signal's.
for sig in TERM QUIT; do
    e2e_cleanup
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalm-e2e.XXXXXX")
    files=$(e2e_files)
    mkdir -p "$files"
    printf 'alpha\r\n' >"$files/notes.txt"
    e2e_start 80 25 notes.txt
    e2e_past_start_box
    e2e_wait_at 2 1 'alpha'
    e2e_type 'typed '
    e2e_wait_at 2 1 'typed alpha'
    pid=$(e2e_pid)
    [ -n "$pid" ] || e2e_fail "no kalm process"
    kill -"$sig" "$pid"
    e2e_wait_exit
    expected=$((128 + $(kill -l "$sig")))
    [ "$E2E_STATUS" = "$expected" ] || e2e_fail "after SIG$sig: exit status $E2E_STATUS, expected $expected"
    [ "$(cat "$files/notes.txt.SAV" 2>/dev/null)" = "$(printf 'typed alpha\r\n')" ] ||
        e2e_fail "after SIG$sig the text was not kept: $(ls "$files")"
    [ "$(cat "$files/notes.txt")" = "$(printf 'alpha\r\n')" ] || e2e_fail "notes.txt itself was changed"
    e2e_check_restored
done

# A request to end while the start-up box waits: nothing to keep, the same
# end.
start_and_wait
kill -TERM "$pid"
e2e_wait_exit
[ "$E2E_STATUS" = "143" ] || e2e_fail "after SIGTERM at the box: exit status $E2E_STATUS"
e2e_check_restored

# Crash signals end the program with the signal, the terminal restored.
for sig in SEGV ABRT BUS; do
    start_and_wait
    kill -"$sig" "$pid"
    e2e_wait_exit
    expected=$((128 + $(kill -l "$sig")))
    # A sanitizer build reports a SIGSEGV or SIGBUS itself and ends with status 1.
    if ! [ "$E2E_STATUS" = "$expected" ] &&
        ! { [ "$sig" != ABRT ] && [ "$E2E_STATUS" = 1 ] && grep -q Sanitizer <(e2e_stderr); }; then
        e2e_fail "after SIG$sig: exit status $E2E_STATUS, expected $expected"
    fi
    e2e_check_restored
done
echo PASS
