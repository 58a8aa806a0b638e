#!/usr/bin/env bash
# Motion, sideways scrolling, the Goto prompts, Enter with auto-indent,
# overwrite, word case, text mode and a deletion in a real terminal, through
# PC keys and WordStar keys, then the file as saved.
. "$(dirname "$0")/lib.sh" "$1"

files=$(e2e_files)
mkdir -p "$files"
long=$(printf '%s' 0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789)
printf 'first line\r\n%s\r\n\tindented\r\nlast words here\r\n' "$long" >"$files/notes.txt"

e2e_start 80 25 notes.txt
e2e_past_start_box
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert  '

# Down onto the long line, End scrolls it sideways; Home snaps back.
e2e_keys Down End
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 101 '
e2e_wait_at 3 1 '3456789012345678901234567890123456789012345678901234567890123456789012345678'
e2e_keys Home
e2e_wait_at 3 1 '0123456789'
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 1 '

# The TAB shows as blanks to column 8; WordStar Ctrl-X is Line down.
e2e_keys C-x
e2e_wait_at 4 1 '        indented'
e2e_wait_at 1 1 'KALMit V1.0   Line 3     Col 1 '

# Goto line 4 through Ctrl-F2 and its prompt; Ctrl-F goes a word right.
e2e_keys C-F2
e2e_wait_at 22 1 'Go to line: '
e2e_type '4'
e2e_keys Enter
e2e_wait_at 1 1 'KALMit V1.0   Line 4     Col 1 '
e2e_keys C-f
e2e_wait_at 1 1 'KALMit V1.0   Line 4     Col 6 '

# Ctrl-B U upper-cases the word, Ins switches to overwrite.
e2e_keys C-b u
e2e_wait_at 5 1 'last WORDS here'
e2e_keys Insert
e2e_wait_at 1 36 'notes.txt  Indent  Overwrite  '
e2e_type 'w'
e2e_wait_at 5 1 'last wORDS here'
e2e_keys Insert

# Ctrl-Q R is Start of text; Ctrl-Y deletes the first line.
e2e_keys C-q r
e2e_wait_at 1 1 'KALMit V1.0   Line 1     Col 1 '
e2e_keys C-y
e2e_wait_at 2 1 "${long:0:78}"

# Goto position through Shift-F2 and its prompt: byte 101 starts the TAB
# line; Enter there copies the TAB onto the new line.
e2e_keys S-F2
e2e_wait_at 22 1 'Position: '
e2e_type '101'
e2e_keys Enter
e2e_wait_at 1 1 'KALMit V1.0   Line 2     Col 1 '
e2e_keys End Enter
e2e_wait_at 1 1 'KALMit V1.0   Line 3     Col 9 '
e2e_type 'more'
e2e_wait_at 4 1 '        more'
e2e_wait_at 5 1 'last wORDS here'

# Text mode wraps the long line of digits only at blanks: it has none, so
# it stays whole; a line of words wraps.
e2e_keys C-q w
e2e_wait_at 1 36 'notes.txt  Indent  Insert  Text mode'
e2e_keys C-q c Up C-q d
e2e_type ' one two three four five six seven eight nine ten eleven twelve thirteen fourteen'
e2e_wait_at 5 1 'last wORDS here one two three four five six seven eight nine ten eleven'
e2e_wait_at 6 1 'twelve thirteen fourteen'
e2e_keys F2

expected=$(printf '%s\r\n\tindented\r\n\tmore\r\nlast wORDS here one two three four five six seven eight nine ten eleven twelve thirteen fourteen\r\n' "$long" | od -An -c | tr -d ' \n')
saved() { [ "$(od -An -c "$files/notes.txt" | tr -d ' \n')" = "$expected" ]; }
e2e_poll saved || e2e_fail "notes.txt not saved as expected: $(od -c "$files/notes.txt")"

e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_restored
echo PASS
