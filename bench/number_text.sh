#!/usr/bin/env bash
# Installs what is missing, builds the benchmark of the number writers and
# runs it. Extra arguments go to the benchmark (Google Benchmark flags).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" --without-recommends "$TAVRIX_ROOT/tools/packages-test.txt"
build="${TAVRIX_BENCH_BUILD:-$TAVRIX_ROOT/build-bench}"
cmake -S "$TAVRIX_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=ON >/dev/null
cmake --build "$build" -j"$JOBS" --target number_text_bench >/dev/null
exec "$build/bench/number_text_bench" "$@"
