#!/usr/bin/env bash
# Installs what is missing, builds the benchmark of Exp and Log and runs it. Extra
# arguments go to the benchmark (Google Benchmark flags, for example
# --benchmark_repetitions=15).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" --without-recommends "$TAVRIX_ROOT/tools/packages-test.txt"
build="${TAVRIX_BENCH_BUILD:-$TAVRIX_ROOT/build-bench}"
cmake -S "$TAVRIX_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=ON >/dev/null
cmake --build "$build" -j"$JOBS" --target elementary_bench >/dev/null
exec "$build/bench/elementary_bench" "$@"
