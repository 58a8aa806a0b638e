#!/usr/bin/env bash
# The pop-up help in a real terminal: F1, "Searching", "Replace" starts the
# replace prompt, and the next F1 opens the "Searching" list at once.
# Shift-F1 shows the help file beside the built kalm; typed letters search.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
printf 'one two\nthree\n' >"$files/notes.txt"

e2e_start 80 25 notes.txt
e2e_past_start_box
e2e_wait_at 2 1 'one two'
e2e_keys End  # past the start message
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 8 '

e2e_keys F1
e2e_wait_text 'Edit help'
help_closed() { ! e2e_has_at 3 38 ' Help '; }
e2e_keys s
e2e_wait_text 'kalm help file'
e2e_keys Escape
e2e_poll help_closed || e2e_fail "Esc did not close the help window"

e2e_keys F1
e2e_wait_text 'Edit help'
e2e_keys Down Down Down  # from "Show help file", chosen last, to "Searching"
e2e_keys Enter
e2e_wait_text 'WordStar Replace again'
e2e_keys Down Down  # the bar on "Replace"
e2e_keys Enter
e2e_wait_at 22 1 'Replace Text, Old text: '
e2e_keys Escape
prompt_gone() { ! e2e_has_text 'Replace Text, Old text: '; }
e2e_poll prompt_gone || e2e_fail "the prompt did not go"
e2e_keys F1
e2e_wait_text 'WordStar Replace again'
e2e_has_text 'Edit help' && e2e_fail "the top menu instead of the Searching list"
e2e_keys Escape
e2e_wait_text 'Edit help'
e2e_keys Escape
list_closed() { ! e2e_has_text 'Edit help'; }
e2e_poll list_closed || e2e_fail "the menu did not close"

# Shift-F1: the help file, read-only; a typed letter finds its next place.
e2e_keys S-F1
e2e_wait_at 3 38 ' Help '
e2e_wait_text 'kalm help file'
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 8 '
status_row() { e2e_row 4; }
e2e_wait_at 4 6 ' Help '  # the view's own status text
e2e_type 'W'
e2e_poll eval '[[ "$(status_row)" == *"Line 4     Col 6 "* ]]' ||
    e2e_fail "W did not find the w of 'Move with': $(status_row)"
z_line=$(grep -n -i -m1 z "$(dirname "$E2E_BIN")/kalm.hlp" | cut -d: -f1)
e2e_type 'z'
e2e_poll eval '[[ "$(status_row)" == *"Line $z_line "* ]]' ||
    e2e_fail "z did not find line $z_line: $(status_row)"
e2e_keys F10
e2e_poll help_closed || e2e_fail "the help window did not close"
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$files/notes.txt")" = "$(printf 'one two\nthree')" ] || e2e_fail "notes.txt changed"
e2e_check_restored
echo PASS
