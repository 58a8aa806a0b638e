#!/usr/bin/env bash
# kalm without a name in a directory of names DOS never had. Listed: a name
# with blanks, one with UTF-8 letters (shown as their code page 437 glyphs),
# one of two names that differ only in case (the one its DOS name finds).
# Left out: a name over 63 characters, a dot file, a FIFO, a dangling
# symbolic link. A listed name opens the very file on disk and is saved
# there under its own bytes; the FIFO hangs nothing.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files/sub"
printf 'blanks\r\nline two\r\n' >"$files/my notes.txt"
printf 'caf\xc3\xa9 au lait\n' >"$files/café.txt"
printf 'mixed case\n' >"$files/Readme"
printf 'upper case\n' >"$files/README"
printf 'long\n' >"$files/$(printf 'x%.0s' $(seq 1 70))"
printf 'dot\n' >"$files/.hidden"
mkfifo "$files/pipe"
ln -s "$files/nowhere" "$files/dangling"

e2e_start 80 25
e2e_past_start_box
# The picker in the main window: five names to a row from column 2.
e2e_wait_at 1 2 'CAF├⌐.TXT      MY NOTES.TXT   README         SUB\           ..\'
[ -z "$(e2e_row 2 | tr -d ' │')" ] || e2e_fail "more names listed than expected: $(e2e_row 2)"
for left_out in XXXX .HIDDEN PIPE DANGLING; do
    e2e_has_text "$left_out" && e2e_fail "$left_out is listed"
done

# The name with blanks: edited and saved under its own name, CR LF kept.
e2e_type 'm'
e2e_keys Enter
e2e_wait_at 1 1 'KALMit V1.0   Line 1'
e2e_wait_at 2 1 'blanks'
e2e_type 'X'
e2e_keys F2
saved() { [ "$(od -An -c "$files/my notes.txt" | tr -d ' \n')" = 'Xblanks\r\nlinetwo\r\n' ]; }
e2e_poll saved 2>/dev/null || e2e_fail "my notes.txt: $(od -c "$files/my notes.txt")"

# Esc goes back to the picker; the UTF-8 name opens its own bytes.
e2e_keys Escape
e2e_wait_at 1 2 'CAF├⌐.TXT'
e2e_type 'c'
e2e_keys Enter
e2e_wait_at 2 1 'caf├⌐ au lait'
e2e_keys End
e2e_type '!'
e2e_keys F2
utf8_saved() { [ "$(cat "$files/café.txt")" = 'café au lait!' ]; }
e2e_poll utf8_saved 2>/dev/null || e2e_fail "café.txt: $(ls -b "$files")"

# Of Readme and README, README is the one its DOS name finds. (The
# backups made on the way are listed now.)
e2e_keys Escape
e2e_wait_at 1 2 'CAF├⌐.BAK      CAF├⌐.TXT'
e2e_type 'r'
e2e_keys Enter
e2e_wait_at 2 1 'upper case'
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat "$files/Readme")" = 'mixed case' ] || e2e_fail "Readme was touched"
[ -p "$files/pipe" ] || e2e_fail "the FIFO is gone"
[ -L "$files/dangling" ] || e2e_fail "the dangling link is gone"
e2e_check_restored
echo PASS
