#!/usr/bin/env bash
# The library's own cleanup: a script that started several sessions leaves
# none of their tmux servers behind when it ends.
. "$(dirname "$0")/lib.sh" "$1"

record="$E2E_WORK/sockets"
child="$E2E_WORK/child.sh"
cat >"$child" <<CHILD
#!/usr/bin/env bash
. "$(dirname "$0")/lib.sh" "$1"
for i in 1 2 3; do
    e2e_start_program 20 5 /bin/true
    echo "\$E2E_SOCKET" >>"$record"
done
e2e_poll e2e_has_ended || e2e_fail "the last session did not start"
CHILD
bash "$child" || e2e_fail "the script with three sessions failed"
[ "$(wc -l <"$record")" -eq 3 ] || e2e_fail "not three sessions: $(cat "$record")"
while read -r socket; do
    if tmux -L "$socket" -f /dev/null has-session 2>/dev/null; then
        tmux -L "$socket" -f /dev/null kill-server >/dev/null 2>&1
        e2e_fail "the server $socket is still there"
    fi
done <"$record"
echo "ok"
