#!/usr/bin/env bash
# Bracketed paste in a real terminal: a pasted block of indented lines goes
# into the text exactly as pasted (auto-indent is on and adds nothing), and
# the terminal is left with bracketed paste off however kalm ends: F10, a
# hang-up, SIGTERM.
. "$(dirname "$0")/lib.sh" "$1"

# Runs a program, then reads one line from the terminal into the probe file
# (as od shows it): a paste arrives there with its marks only if the
# program left bracketed paste on.
probe_helper() {
    cat >"$E2E_WORK/probe.sh" <<'HELPER'
#!/bin/sh
probe=$1
shift
"$@"
status=$?
echo probe-ready
IFS= read -r line
printf '%s' "$line" | od -An -c | tr -s ' \n' ' ' >"$probe.tmp"
mv "$probe.tmp" "$probe"
exit $status
HELPER
    chmod +x "$E2E_WORK/probe.sh"
}

fresh_work() {
    e2e_cleanup
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalm-e2e.XXXXXX")
    mkdir -p "$E2E_WORK/files"
    probe_helper
}

# The program's pid: the helper's child.
program_pid() { pgrep -P "$(e2e_pid)" | head -1; }

# Pastes XY (with the marks, if the terminal is asked for them) and Enter.
probe_paste() {
    e2e_wait_text probe-ready
    e2e_tmux set-buffer -b probe -- "XY"
    e2e_tmux paste-buffer -p -d -b probe -t kalm
    e2e_keys Enter
    e2e_poll test -f "$E2E_WORK/probe" || e2e_fail "the probe read nothing"
}

expect_paste_plain() {
    probe_paste
    grep -q '033' "$E2E_WORK/probe" && e2e_fail "$1: bracketed paste left on: $(cat "$E2E_WORK/probe")"
    grep -q 'X Y' "$E2E_WORK/probe" || e2e_fail "$1: the probe read $(cat "$E2E_WORK/probe")"
}

# The probe itself: a program that leaves bracketed paste on is seen.
fresh_work
e2e_start_program 80 25 "$E2E_WORK/probe.sh" "$E2E_WORK/probe" printf '\033[?2004h'
probe_paste
grep -q '033 \[ 2 0 0 ~ X Y 033 \[ 2 0 1 ~' "$E2E_WORK/probe" ||
    e2e_fail "the probe does not see a paste with its marks: $(cat "$E2E_WORK/probe")"

# 40 indented lines pasted into an empty file with auto-indent on.
fresh_work
files=$(e2e_files)
: >"$files/paste.txt"
expected=""
for n in $(seq 1 40); do
    case $((n % 4)) in
        0) indent="" ;;
        1) indent="    " ;;
        2) indent=$'\t' ;;
        3) indent=$'\t  ' ;;
    esac
    expected="${expected}${indent}pasted line $n"$'\n'
done
e2e_start 80 25 paste.txt
e2e_past_start_box
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1     paste.txt  Indent  Insert  '
e2e_tmux set-buffer -b block -- "$expected"
e2e_tmux paste-buffer -p -d -b block -t kalm
e2e_wait_at 1 1 'KALMit V1.0   Line 41    Col 1 '
e2e_keys F2
saved() { [ "$(tr -d '\r' <"$files/paste.txt" | od -An -c)" = "$(printf '%s' "$expected" | od -An -c)" ]; }
e2e_poll saved || e2e_fail "paste.txt is not the pasted block: $(diff <(tr -d "\r" <"$files/paste.txt" | od -c) <(printf "%s" "$expected" | od -c))"
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_restored

# Bracketed paste is off again after each way out.
for way in F10 HUP TERM; do
    fresh_work
    printf 'alpha\r\n' >"$(e2e_files)/notes.txt"
    e2e_start_program 80 25 "$E2E_WORK/probe.sh" "$E2E_WORK/probe" "$E2E_BIN" notes.txt
    e2e_wait_text 'Version 1.0'
    case $way in
        F10)
            e2e_keys Space
            e2e_wait_at 2 1 'alpha'
            e2e_keys F10
            ;;
        *)
            pid=$(program_pid)
            [ -n "$pid" ] || e2e_fail "no kalm process"
            kill -"$way" "$pid"
            ;;
    esac
    expect_paste_plain "after $way"
    e2e_wait_exit
    e2e_check_restored
done
echo PASS
