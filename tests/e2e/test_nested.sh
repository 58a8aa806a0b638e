#!/usr/bin/env bash
# Nested runs in a real terminal: F8 edits another file and saves it on
# leaving, F7 copies a block from another file to the cursor (also inside
# an F8 run), F8 nests until the window slots run out and Esc unwinds every
# level to the same screen, and a SIGTERM during an aux edit keeps both
# texts.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"

start_on_notes() {
    printf 'alpha\nbeta\n' >"$files/notes.txt"
    # The status of the session before must not count as this one's.
    rm -f "$E2E_WORK/status"
    e2e_start 80 25 notes.txt
    e2e_past_start_box
    e2e_wait_at 2 1 'alpha'
    e2e_keys Down  # past the start message
    e2e_wait_at 1 1 'KALMit V1.0   Line 2 '
}
menu_open() { e2e_has_text '-- load file --'; }
menu_closed() { ! menu_open; }
dialog_open() { e2e_has_text ' File name '; }
nested_open() { e2e_has_at 3 5 '┌'; }
nested_closed() { ! nested_open; }
# Chooses a file by name in the recent-files menu's dialog.
choose_file() {
    e2e_poll menu_open || e2e_fail "no recent-files menu"
    e2e_keys Enter
    e2e_poll dialog_open || e2e_fail "no file-name dialog"
    e2e_type "$1"
    e2e_keys Enter
}
leave_outer() {
    e2e_keys F10
    e2e_wait_exit
    [ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
    e2e_check_restored
}

# F8 on a new file: the create question, some text, F10 writes it under
# the name the dialog proposes, without an overwrite question.
start_on_notes
e2e_keys F8
choose_file new.txt
e2e_wait_text 'File does not exist, Create (y/n):'
e2e_type y
e2e_wait_at 4 6 'Aux edit  Line 1 '
e2e_type 'fresh text'
e2e_wait_at 5 6 'fresh text'
e2e_keys F10
e2e_poll dialog_open || e2e_fail "no save dialog"
e2e_has_text 'NEW.TXT' || e2e_fail "the dialog does not propose the name"
e2e_keys Enter
e2e_poll nested_closed || e2e_fail "the aux window did not close"
e2e_has_text 'Overwrite' && e2e_fail "an overwrite question"
[ "$(cat "$files/NEW.TXT")" = 'fresh text' ] || e2e_fail "NEW.TXT: $(cat "$files/NEW.TXT" 2>&1)"
leave_outer
[ "$(cat "$files/notes.txt")" = "$(printf 'alpha\nbeta')" ] || e2e_fail "notes.txt changed"

# F7: F7 at the start, three lines down, F7: the lines at the outer cursor.
printf 'one\ntwo\nthree\nfour\nfive\n' >"$files/lines.txt"
start_on_notes
e2e_keys F7
choose_file lines.txt
e2e_wait_text 'External copy, Mark blockstart'
e2e_keys Down
e2e_keys F7
e2e_wait_text 'External copy, Mark blockend'
e2e_keys Down Down Down F7
e2e_poll nested_closed || e2e_fail "the copy window did not close"
e2e_wait_at 3 1 'two'
e2e_wait_at 6 1 'beta'
e2e_keys F2
e2e_poll eval '[ "$(cat "$files/notes.txt")" = "$(printf "alpha\ntwo\nthree\nfour\nbeta")" ]' ||
    e2e_fail "notes.txt: $(cat "$files/notes.txt")"
leave_outer

# F7 inside F8: the copy goes into the aux text.
printf 'aux line\n' >"$files/aux.txt"
start_on_notes
e2e_keys F8
choose_file aux.txt
e2e_wait_at 5 6 'aux line'
e2e_keys F7
choose_file lines.txt
e2e_wait_text 'External copy, Mark blockstart'
e2e_keys F7
e2e_wait_text 'External copy, Mark blockend'
e2e_keys Down F7
e2e_wait_at 4 6 'Aux edit'
e2e_wait_at 5 6 'one'
e2e_wait_at 6 6 'aux line'
e2e_keys F10
e2e_poll dialog_open || e2e_fail "no save dialog"
e2e_keys Enter
e2e_poll nested_closed || e2e_fail "the aux window did not close"
[ "$(cat "$files/aux.txt")" = "$(printf 'one\naux line')" ] || e2e_fail "aux.txt: $(cat "$files/aux.txt")"
e2e_wait_at 2 1 'alpha'
leave_outer
[ "$(cat "$files/notes.txt")" = "$(printf 'alpha\nbeta')" ] || e2e_fail "notes.txt changed"

# F8 inside F8 ... until "Too many windows"; Esc goes back out level by
# level, each level's screen as it was, and the first screen at the end.
start_on_notes
first_screen=$(e2e_capture)
e2e_keys F8
choose_file lines.txt
depth=1
declare -a screens
while :; do
    # Neighbouring levels differ in their cursor line, so each Esc shows.
    line=$((depth % 2 + 1))
    [ "$line" = 2 ] && e2e_keys Down
    e2e_wait_at 4 6 "Aux edit  Line $line "
    screens[$depth]=$(e2e_capture)
    e2e_keys F8
    e2e_poll eval 'menu_open || e2e_has_text "Too many windows"' || e2e_fail "F8 at level $depth"
    e2e_has_text 'Too many windows' && break
    e2e_keys Down Enter  # the recent file
    e2e_poll menu_closed || e2e_fail "the menu stayed at level $depth"
    depth=$((depth + 1))
    [ "$depth" -lt 60 ] || e2e_fail "never refused"
done
[ "$depth" -gt 10 ] || e2e_fail "refused at level $depth already"
e2e_keys Space
while [ "$depth" -gt 0 ]; do
    e2e_poll eval '[ "$(e2e_capture)" = "${screens[$depth]}" ]' ||
        e2e_fail "level $depth is not as it was"
    e2e_keys Escape
    depth=$((depth - 1))
done
e2e_poll eval '[ "$(e2e_capture)" = "$first_screen" ]' || e2e_fail "the main screen is not as it was"
leave_outer

# SIGTERM during an aux edit: the aux text and the outer text are kept
# beside their files, the files stay as they were.
start_on_notes
e2e_type 'outer '
e2e_keys F8
choose_file aux.txt
e2e_wait_at 4 6 'Aux edit'
e2e_type 'inner '
e2e_wait_at 5 6 'inner '
kill -TERM "$(e2e_pid)"
e2e_wait_exit
[ "$E2E_STATUS" = $((128 + 15)) ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$files/notes.txt")" = "$(printf 'alpha\nbeta')" ] || e2e_fail "notes.txt changed"
[ "$(cat "$files/aux.txt")" = "$(printf 'one\naux line')" ] || e2e_fail "aux.txt changed"
[ "$(cat "$files/notes.txt.SAV")" = "$(printf 'alpha\nouter beta')" ] ||
    e2e_fail "notes.txt.SAV: $(cat "$files/notes.txt.SAV" 2>&1)"
aux_saved=$(ls "$files" | grep -i '^aux\.txt\.sav$')
[ "$(cat "$files/$aux_saved")" = "$(printf 'inner one\naux line')" ] ||
    e2e_fail "the aux text was not kept: $(ls "$files")"
e2e_check_restored
echo PASS
