#!/usr/bin/env bash
# cmake --install puts kalm, its help file and its man page under the
# prefix; the installed kalm runs and finds the help file beside itself.
. "$(dirname "$0")/lib.sh" "$1"

build=$(dirname "$E2E_BIN")
prefix="$E2E_WORK/prefix"
cmake --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"

[ -x "$prefix/bin/kalm" ] || e2e_fail "no $prefix/bin/kalm"
[ -f "$prefix/bin/kalm.hlp" ] || e2e_fail "no kalm.hlp beside the installed kalm"
man_page="$prefix/share/man/man1/kalm.1"
[ -f "$man_page" ] || e2e_fail "no $man_page"
head -1 "$man_page" | grep -q '^\.TH KALM 1 ' || e2e_fail "the man page has no title line"
for section in SYNOPSIS KEYS FILES SIGNALS ENVIRONMENT 'LINE ENDS'; do
    grep -q "^\.SH $section\$" "$man_page" || e2e_fail "the man page has no $section"
done
grep -q 'KALM_PRINTER' "$man_page" || e2e_fail "the man page does not name KALM_PRINTER"
# The help file is the build's, key lists included.
cmp -s "$build/kalm.hlp" "$prefix/bin/kalm.hlp" || e2e_fail "the installed help file differs"
grep -q '^  Aux edit  *F8$' "$prefix/bin/kalm.hlp" || e2e_fail "no key list in the help file"

out=$("$prefix/bin/kalm" --version </dev/null) || e2e_fail "--version: status $?"
[ "$out" = "kalm 1.0" ] || e2e_fail "--version printed: $out"

# The installed kalm, started from elsewhere, shows its own help file.
E2E_BIN="$prefix/bin/kalm"
help_closed() { ! e2e_has_at 3 38 ' Help '; }
e2e_start 80 25 notes.txt
e2e_past_start_box
e2e_wait_at 1 1 'KALMit V1.0'
e2e_keys Right  # past the start message
e2e_keys F1
e2e_wait_text 'Edit help'
e2e_keys s
e2e_wait_at 3 38 ' Help '
e2e_wait_text 'kalm help file'
e2e_keys F10
e2e_poll help_closed || e2e_fail "the help window did not close"
e2e_keys S-F1
e2e_wait_at 3 38 ' Help '
e2e_wait_text 'WHAT KALM IS'
e2e_keys F10
e2e_poll help_closed || e2e_fail "the help window did not close"
e2e_keys F10
e2e_wait_exit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_check_restored
echo PASS
