#!/usr/bin/env bash
# The long sweep of the exact implied volatility against a 320-bit inversion:
# installs what is missing, builds in build-sweep (Release) and runs
# exact_sweep on several processes, each its own seed. Arguments: cases per
# process (default 20000, some 3 minutes each), processes (default all
# cores), first seed (default one the test suite does not use).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" --without-recommends "$TAVRIX_ROOT/tools/packages-test.txt"
build="$TAVRIX_ROOT/build-sweep"
cmake -S "$TAVRIX_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_GUI=OFF -DTAVRIX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$JOBS" --target exact_sweep >/dev/null
cases="${1:-20000}"
processes="${2:-$JOBS}"
seed="${3:-424242}"
pids=()
for ((i = 0; i < processes; ++i)); do
    "$build/tests/exact/exact_sweep" "$cases" $((seed + 1000003 * i)) &
    pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit "$status"
