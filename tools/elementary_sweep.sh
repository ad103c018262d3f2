#!/usr/bin/env bash
# The long sweep of Exp and Log against MPFR: installs what is missing,
# builds in build-sweep (Release) and runs elementary_sweep. Arguments:
# arguments per range (default 200000000), threads (default all cores),
# seed (default one the test suite does not use).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" --without-recommends "$TAVRIX_ROOT/tools/packages-test.txt"
build="$TAVRIX_ROOT/build-sweep"
cmake -S "$TAVRIX_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_GUI=OFF -DTAVRIX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$JOBS" --target elementary_sweep >/dev/null
exec "$build/tests/elementary/elementary_sweep" "${1:-200000000}" "${2:-$JOBS}" "${3:-987654321}"
