#!/usr/bin/env bash
# run.sh and test.sh on a machine that lacks build packages: as root they
# install exactly the missing ones, otherwise they print the apt-get line to
# run and stop before building; with nothing missing they touch nothing.
# The package tools are stand-ins on the PATH, so nothing is installed.
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kalm-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$work/bin"
# dpkg-query: every package is installed except those in $FAKE_MISSING.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
for package; do :; done
for p in $FAKE_MISSING; do [ "$p" = "$package" ] && exit 1; done
printf 'install ok installed'
EOF
cat >"$work/bin/id" <<'EOF'
#!/bin/sh
echo "$FAKE_UID"
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "$*" >>"$FAKE_LOG"
EOF
# A build must not start in these cases: cmake is a stand-in that fails.
cat >"$work/bin/cmake" <<'EOF'
#!/bin/sh
echo "cmake $*" >>"$FAKE_LOG"
exit 3
EOF
chmod +x "$work/bin/"*
export FAKE_LOG="$work/log"

# Runs a script of the project with the stand-ins; sets out, status.
run() {
    local script=$1 uid=$2 missing=$3
    : >"$FAKE_LOG"
    out=$(PATH="$work/bin:$PATH" FAKE_UID=$uid FAKE_MISSING=$missing "$here/$script" 2>&1 </dev/null)
    status=$?
}

for script in run.sh test.sh; do
    # Not root: the line to run, nothing installed, nothing built.
    run "$script" 1000 "libgtest-dev tmux"
    [ "$status" -ne 0 ] || fail "$script as a user with packages missing: status 0"
    grep -qx "  sudo apt-get install libgtest-dev tmux" <<<"$out" ||
        fail "$script as a user printed: $out"
    [ ! -s "$FAKE_LOG" ] || fail "$script as a user ran: $(cat "$FAKE_LOG")"

    # Root: exactly the missing packages are installed, then the build runs.
    run "$script" 0 "libgtest-dev tmux"
    [ "$(sed -n 1p "$FAKE_LOG")" = "update -q" ] || fail "$script as root: $(cat "$FAKE_LOG")"
    [ "$(sed -n 2p "$FAKE_LOG")" = "install -y -q libgtest-dev tmux" ] ||
        fail "$script as root installed: $(cat "$FAKE_LOG")"
    grep -q "^cmake " "$FAKE_LOG" || fail "$script as root did not go on to build"

    # Nothing missing: no package tool runs, the build starts at once.
    run "$script" 1000 ""
    grep -q "apt-get\|^update\|^install" "$FAKE_LOG" && fail "$script with nothing missing: $(cat "$FAKE_LOG")"
    grep -q "^cmake " "$FAKE_LOG" || fail "$script with nothing missing did not build"
    [ -z "$(grep -i "apt-get" <<<"$out")" ] || fail "$script with nothing missing printed: $out"
done
echo PASS
