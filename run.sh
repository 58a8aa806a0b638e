#!/usr/bin/env bash
# Build kalm (installing what is missing) and start it with the given arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tools_common.sh"
kalm_install_packages
build="$here/build"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALM_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target kalm -j"$(nproc)" >/dev/null
exec "$build/kalm" "$@"
