#!/usr/bin/env bash
# Keys typed in a real terminal emulator (tmux) arrive through the raw
# terminal input and the decoder as the BIOS keys the editor expects. The
# keyboard backend runs in the test program's echo test, which logs every
# key; kalm itself has no diagnostic mode.
. "$(dirname "$0")/lib.sh" "$1"

tests_bin="$(dirname "$E2E_BIN")/kalm_tests"
[ -x "$tests_bin" ] || e2e_fail "no $tests_bin"
log="$E2E_WORK/keys.log"

# tmux key name (or -l text) and the key expected as character:scan.
cases=(
    "F1 0:59" "F2 0:60" "F3 0:61" "F4 0:62" "F5 0:63" "F6 0:64" "F7 0:65" "F8 0:66" "F9 0:67"
    "F10 0:68"
    "S-F1 0:84" "S-F2 0:85" "S-F3 0:86" "S-F4 0:87" "S-F9 0:92" "S-F10 0:93"
    "C-F2 0:95" "C-F3 0:96" "C-F4 0:97" "C-F5 0:98" "C-F6 0:99" "C-F7 0:100" "C-F8 0:101"
    "C-F9 0:102"
    "M-F1 0:104" "M-F3 0:106" "M-F5 0:108" "M-F6 0:109" "M-F7 0:110" "M-F8 0:111" "M-F9 0:112"
    "M-e 0:18" "M-i 0:23" "M-o 0:24" "M-s 0:31" "M-v 0:47" "M-r 0:19" "M-c 0:46" "M-d 0:32"
    "M-h 0:35"
    "Up 0:72" "Down 0:80" "Left 0:75" "Right 0:77" "S-Up 0:72"
    "Home 0:71" "End 0:79" "PPage 0:73" "NPage 0:81" "IC 0:82" "DC 0:83"
    "C-Left 0:115" "C-Right 0:116" "C-Home 0:119" "C-End 0:117" "C-PPage 0:132" "C-NPage 0:118"
    "C-k 11:0" "C-q 17:0" "C-s 19:0" "C-c 3:0" "C-z 26:0" "C-y 25:0"
    "M-f 0:33" "M-x 0:45" "M-1 0:120"
    "BSpace 8:0" "Enter 13:0" "Tab 9:0" "BTab 0:15"
    "-l:é 130:0" "-l:─ 196:0" "-l:a 97:0"
)

export KALM_KEY_ECHO_LOG="$log"
e2e_start_program 80 25 "$tests_bin" --gtest_filter=TerminalKeyEcho.*
e2e_wait_at 0 0 "READY 0"

expected=()
n=0
send() {
    local key=$1
    if [[ "$key" == -l:* ]]; then e2e_type "${key#-l:}"; else e2e_keys "$key"; fi
    n=$((n + 1))
    e2e_wait_at 0 0 "READY $n"
}
for c in "${cases[@]}"; do
    send "${c% *}"
    expected+=("${c##* }")
done
# A lone Esc: nothing follows until the key has come.
send Escape
expected+=("27:0")
# A character without a code page 437 code gives nothing (and a beep).
e2e_type "€"
send "-l:b"
expected+=("98:0")
e2e_type "q"
expected+=("113:0")
e2e_wait_exit
[ "$E2E_STATUS" = "0" ] || e2e_fail "the echo test ended with status $E2E_STATUS"

mapfile -t got <"$log"
ok=1
for i in "${!expected[@]}"; do
    if [ "${got[$i]:-none}" != "${expected[$i]}" ]; then
        label=$( [ "$i" -lt "${#cases[@]}" ] && echo "${cases[$i]% *}" || echo "key $i")
        echo "key $label: got ${got[$i]:-none}, expected ${expected[$i]}" >&2
        ok=0
    fi
done
[ "${#got[@]}" -eq "${#expected[@]}" ] || { echo "got ${#got[@]} keys, expected ${#expected[@]}" >&2; ok=0; }
[ "$ok" = 1 ] || e2e_fail "keys differ"
e2e_check_restored
echo PASS
