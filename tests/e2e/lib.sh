# Helpers for the end-to-end tests: run the built kalm in a detached tmux
# session with a private server, type keys, wait for text, read the pane.
#
#   . "$(dirname "$0")/lib.sh" "$1"       # $1: the kalm binary
#   e2e_start 80 25 [arguments...]        # kalm runs in the work directory
#   e2e_start_program 80 25 prog [args]   # another program in its place
#   e2e_keys F2 C-k d 'text'              # tmux send-keys names
#   e2e_wait_text 'Version 1.0'           # anywhere on the pane
#   e2e_past_start_box                    # the start-up box, away with Space
#   e2e_wait_at 6 35 'Version 1.0'        # at row 6, column 35 (from 0)
#   e2e_wait_exit                         # sets E2E_STATUS
#   e2e_row 3                             # the text of row 3
#
# Every wait polls the pane and gives up after E2E_TIMEOUT seconds with a
# dump of the pane. The session and its files go away at exit.
set -u

E2E_BIN=$(realpath "$1")
E2E_TIMEOUT=${E2E_TIMEOUT:-20}
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kalm-e2e.XXXXXX")
# Each session gets a server of its own: a new one never meets one that is
# still going away.
E2E_SOCKET=""
E2E_ALL_SOCKETS=""
E2E_SESSIONS=0
E2E_STATUS=""
# The locale kalm runs in (set before e2e_start).
E2E_LOCALE=${E2E_LOCALE:-C.UTF-8}
# The pane runs in UTF-8, so box lines come through as themselves.
export LC_ALL=C.UTF-8
export LANG=C.UTF-8

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# Every session a script started goes, not only the last one: an earlier
# pane would otherwise sit in its sleep for an hour.
e2e_cleanup() {
    local socket
    for socket in $E2E_ALL_SOCKETS; do
        tmux -L "$socket" -f /dev/null kill-server >/dev/null 2>&1
    done
    rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*" >&2
    echo "---- pane ----" >&2
    e2e_capture >&2 2>/dev/null
    echo "---- stderr of kalm ----" >&2
    cat "$E2E_WORK/stderr" >&2 2>/dev/null
    exit 1
}

# Starts kalm in a session of the given size, in the work directory. The
# wrapper keeps the pane open after kalm ends, records its exit status,
# stderr and the terminal modes before and after.
e2e_start() {
    local columns=$1 rows=$2
    shift 2
    e2e_start_program "$columns" "$rows" "$E2E_BIN" "$@"
}

# The same for another program (the first argument) in kalm's place.
e2e_start_program() {
    local columns=$1 rows=$2
    shift 2
    E2E_SESSIONS=$((E2E_SESSIONS + 1))
    E2E_SOCKET="kalm-e2e-$$-$E2E_SESSIONS-$(basename "$E2E_WORK")"
    E2E_ALL_SOCKETS="$E2E_ALL_SOCKETS $E2E_SOCKET"
    mkdir -p "$E2E_WORK/files"
    cat >"$E2E_WORK/run.sh" <<WRAPPER
#!/bin/sh
cd "$E2E_WORK/files"
stty -g >"$E2E_WORK/modes_before"
"\$@" 2>"$E2E_WORK/stderr"
echo \$? >"$E2E_WORK/status.tmp"
stty -g >"$E2E_WORK/modes_after"
mv "$E2E_WORK/status.tmp" "$E2E_WORK/status"
echo "kalm-e2e-ended"
exec sleep 3600
WRAPPER
    chmod +x "$E2E_WORK/run.sh"
    e2e_tmux new-session -d -s kalm -x "$columns" -y "$rows" \
        -e LANG="$E2E_LOCALE" -e LC_ALL="$E2E_LOCALE" \
        "$E2E_WORK/run.sh" "$@" || e2e_fail "tmux did not start"
    # Keep the pane exactly this size, whatever clients come.
    e2e_tmux set-option -t kalm window-size manual >/dev/null 2>&1
}

e2e_keys() { e2e_tmux send-keys -t kalm "$@"; }
# Literal text, no key names.
e2e_type() { e2e_tmux send-keys -t kalm -l "$1"; }

e2e_capture() { e2e_tmux capture-pane -p -t kalm; }
e2e_row() { e2e_capture | sed -n "$(($1 + 1))p"; }

e2e_resize() { e2e_tmux resize-window -t kalm -x "$1" -y "$2"; }

# Polls until the shell command "$@" succeeds.
e2e_poll() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    while ! "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

e2e_has_text() { e2e_capture | grep -qF -- "$1"; }
e2e_wait_text() { e2e_poll e2e_has_text "$1" || e2e_fail "no '$1' on the pane"; }

e2e_has_at() {
    local line
    line=$(e2e_row "$1")
    [ "${line:$2:${#3}}" = "$3" ]
}
e2e_wait_at() { e2e_poll e2e_has_at "$1" "$2" "$3" || e2e_fail "no '$3' at row $1, column $2"; }

e2e_has_ended() { [ -f "$E2E_WORK/status" ]; }
e2e_wait_exit() {
    e2e_poll e2e_has_ended || e2e_fail "kalm did not end"
    E2E_STATUS=$(cat "$E2E_WORK/status")
}

e2e_stderr() { cat "$E2E_WORK/stderr"; }
e2e_files() { echo "$E2E_WORK/files"; }

# The pane is back in the shell's state: normal screen, cursor shown, and
# the terminal modes as they were before kalm started.
e2e_check_restored() {
    e2e_wait_text "kalm-e2e-ended"
    [ "$(e2e_tmux display-message -p -t kalm '#{alternate_on}')" = "0" ] ||
        e2e_fail "still on the alternate screen"
    [ "$(e2e_tmux display-message -p -t kalm '#{cursor_flag}')" = "1" ] ||
        e2e_fail "cursor still hidden"
    cmp -s "$E2E_WORK/modes_before" "$E2E_WORK/modes_after" ||
        e2e_fail "terminal modes not restored: $(cat "$E2E_WORK/modes_before") -> $(cat "$E2E_WORK/modes_after")"
}

# The process id of the program the wrapper runs (empty once it ended).
e2e_pid() { pgrep -P "$(e2e_tmux display-message -p -t kalm '#{pane_pid}')" | head -1; }
e2e_alternate_screen() { e2e_tmux display-message -p -t kalm '#{alternate_on}'; }

# The start-up box is up, and a Space takes it away.
e2e_past_start_box() {
    e2e_wait_text 'Version 1.0'
    e2e_keys Space
}

# After the key that ends the start-up box: the program either ends at once
# or shows its main window; there, F10 leaves the editor.
e2e_main_window_or_end() {
    e2e_has_ended && return 0
    local top bottom
    top=$(e2e_row 0)
    bottom=$(e2e_row 23)
    [[ "${top:0:1}" =~ [╔┌╒╓█] && "${bottom:0:1}" =~ [╚└╘╙█] ]]
}
e2e_finish_after_key() {
    e2e_poll e2e_main_window_or_end || e2e_fail "neither the main window nor the end after the key"
    e2e_has_ended || e2e_keys F10
}

# Row r with the escape sequences tmux keeps for its colours and attributes.
e2e_row_sgr() { e2e_tmux capture-pane -p -e -t kalm | sed -n "$(($1 + 1))p"; }

# The terminal cursor as "row column visible" (visible is 1 or 0).
e2e_cursor() { e2e_tmux display-message -p -t kalm '#{cursor_y} #{cursor_x} #{cursor_flag}'; }
e2e_has_cursor() { [ "$(e2e_cursor)" = "$1 $2 $3" ]; }
e2e_wait_cursor() { e2e_poll e2e_has_cursor "$1" "$2" "$3" || e2e_fail "cursor at $(e2e_cursor), expected $1 $2 $3"; }
