#!/usr/bin/env bash
# The main window in a real terminal: F5 takes its frame and the last two
# columns for text, F5 again gives them back; Shift-F10 shrinks and moves it,
# and wherever it no longer lies the screen behind it (the start-up box and
# the blank screen) comes back cell for cell, colours included.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
for i in $(seq 1 30); do echo "line $i"; done >"$files/notes.txt"

e2e_start 80 25 notes.txt
e2e_wait_at 10 26 "Press Any Key to Continue..."
# A row with its colours; a row that starts in light grey on black may or
# may not say so, as the row before it ended.
row_cells() { e2e_row_sgr "$1" | sed $'s/^\e\\[37m\e\\[40m//'; }
# The screen behind the main window, as it was before the window came.
declare -a behind
for r in $(seq 0 23); do behind[$r]=$(row_cells "$r"); done
e2e_keys Space
e2e_wait_at 1 1 'KALMit V1.0   Line 1 '
e2e_wait_at 2 1 'line 1'

# F5: no frame; the status line on row 0, the text from row 1, column 0.
e2e_keys F5
e2e_wait_at 0 0 'KALMit V1.0   Line 1     Col 1     notes.txt'
e2e_wait_at 1 0 'line 1'
e2e_wait_at 23 0 'line 23'
e2e_wait_cursor 1 0 1
e2e_keys Down Down
e2e_wait_cursor 3 0 1
# F5 again: the frame is back, the text inside it.
e2e_keys F5
e2e_wait_at 1 1 'KALMit V1.0   Line 3     Col 1 '
e2e_wait_at 2 1 'line 1'
[[ "$(e2e_row 0)" == ┌* && "$(e2e_row 23)" == └* ]] || e2e_fail "the frame did not come back"
e2e_wait_cursor 4 1 1

# Shift-F10, then Up until the window is five rows high (three text rows):
# rows 5..23 show what lies behind it.
e2e_keys S-F10
for i in $(seq 1 25); do e2e_keys Up; done
e2e_keys F10
e2e_wait_at 4 0 '└'
same_behind() {
    local r
    for r in $(seq "$1" "$2"); do
        [ "$(row_cells "$r")" = "${behind[$r]}" ] || return 1
    done
}
e2e_poll same_behind 5 23 || e2e_fail "rows 5..23 do not show the screen behind the window"
e2e_wait_at 1 1 'KALMit V1.0   Line'
e2e_wait_at 2 1 'line 1'

# Moved to the bottom (Shift-PgDn is 3 here): rows 0..19 show what it
# covered, the window takes rows 20..24.
e2e_keys S-F10 3 F10
e2e_wait_at 24 0 '└'
e2e_poll same_behind 0 19 || e2e_fail "rows 0..19 do not show the screen behind the window"
e2e_wait_at 21 1 'KALMit V1.0   Line'

# Still editing where the cursor stayed (the end of the last line shown):
# type, save, leave.
e2e_type 'X'
e2e_wait_at 23 1 'line 2X'
e2e_keys F2
saved() { [ "$(sed -n 2p "$files/notes.txt")" = "line 2X" ]; }
e2e_poll saved || e2e_fail "the text typed after the change was not saved: $(head -2 "$files/notes.txt")"
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_restored
echo PASS
