#!/usr/bin/env bash
# Signals from outside: a hang-up ends the program normally, a break does
# not end it, a stop gives the shell its screen until the program continues,
# and fatal signals leave the terminal as it was.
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

# Fatal signals end the program with the signal, the terminal restored.
for sig in TERM SEGV ABRT QUIT; do
    start_and_wait
    kill -"$sig" "$pid"
    e2e_wait_exit
    expected=$((128 + $(kill -l "$sig")))
    # A sanitizer build reports a SIGSEGV itself and ends with status 1.
    if ! [ "$E2E_STATUS" = "$expected" ] &&
        ! { [ "$sig" = SEGV ] && [ "$E2E_STATUS" = 1 ] && grep -q Sanitizer <(e2e_stderr); }; then
        e2e_fail "after SIG$sig: exit status $E2E_STATUS, expected $expected"
    fi
    e2e_check_restored
done
echo PASS
