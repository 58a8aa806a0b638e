#!/usr/bin/env bash
# The start-up box on a real terminal: its lines where they belong, in
# bright white on blue; any key goes on to the main window, whose frame
# fills rows 0..23; F10 leaves and the end is clean.
. "$(dirname "$0")/lib.sh" "$1"

esc=$'\e'
e2e_start 80 25 notes.txt
e2e_wait_at 6 35 "Version 1.0"
e2e_wait_at 10 26 "Press Any Key to Continue..."
# The box's frame at rows 3 and 16, columns 10 and 69.
for corner in "3 10" "3 69" "16 10" "16 69"; do
    line=$(e2e_row "${corner% *}")
    [[ "${line:${corner#* }:1}" =~ [╔╗╚╝┌┐└┘█] ]] || e2e_fail "no corner of the box at $corner"
done
# Attribute 0x1F: CGA bright white on blue is ANSI bright white on blue.
[[ "$(e2e_row_sgr 6)" == *"${esc}[97m${esc}[44m"*"Version 1.0"* ]] ||
    e2e_fail "the box is not bright white on blue: $(e2e_row_sgr 6 | cat -v)"
# The key is read with the cursor shown just after the prompt.
e2e_wait_cursor 10 54 1
e2e_keys x

main_window() {
    local top bottom
    top=$(e2e_row 0)
    bottom=$(e2e_row 23)
    [[ "${top:0:1}" =~ [╔┌╒╓] && "${top:79:1}" =~ [╗┐╕╖] && "${bottom:0:1}" =~ [╚└╘╙] &&
        "${bottom:79:1}" =~ [╝┘╛╜] ]]
}
e2e_poll main_window || e2e_fail "no main window frame on rows 0..23 after the key"
[[ "$(e2e_row_sgr 0)" == "${esc}[97m${esc}[44m"* ]] || e2e_fail "the main window is not 0x1F"
# The editor's cursor on the first text cell.
e2e_wait_cursor 2 1 1
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "exit status $E2E_STATUS"
[ -z "$(e2e_stderr)" ] || e2e_fail "stderr: $(e2e_stderr)"
e2e_check_restored
echo PASS
