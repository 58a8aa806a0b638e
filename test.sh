#!/usr/bin/env bash
# Build kalm with sanitizers (installing what is missing) and run every test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tools_common.sh"
kalm_install_packages
build="$here/build-test"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKALM_SANITIZE=ON -DKALM_TESTS=ON
fi
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
