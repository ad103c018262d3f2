#!/usr/bin/env bash
# The long sweep of the shortest text and the two-decimal text against the
# standard library: installs what is missing, builds in build-sweep
# (Release) and runs shortest_sweep. Arguments: how many random bit
# patterns (default 10000000, and as many values in [0, 1000)), seed
# (default 1).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" --without-recommends "$TAVRIX_ROOT/tools/packages-test.txt"
build="$TAVRIX_ROOT/build-sweep"
cmake -S "$TAVRIX_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_GUI=OFF -DTAVRIX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$JOBS" --target shortest_sweep >/dev/null
exec "$build/tests/core/shortest_sweep" "${1:-10000000}" "${2:-1}"
