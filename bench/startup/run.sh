#!/usr/bin/env bash
# Start-up time and peak memory of the calculator, side by side with the
# same controls in a minimal Qt dialog and with a bare Xlib window.
#
#   bench/startup/run.sh [RUNS]        (default 21 runs of each program)
#
# Installs what is missing, builds the three programs in one Release build,
# starts a private Xvfb and runs them in turn, RUNS times each after one
# warm-up run, so that a slow moment of the machine falls on all three
# alike. map_timer measures each run: milliseconds from starting the
# program to the mapping of its window, and the peak resident memory after
# the window has been up for SETTLE_MS (default 500) milliseconds.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/common.sh"

runs="${1:-21}"
settle="${SETTLE_MS:-500}"
build="${TAVRIX_BENCH_BUILD:-$TAVRIX_ROOT/build-bench}"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" --without-recommends "$TAVRIX_ROOT/tools/packages-test.txt"
cmake -S "$TAVRIX_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=ON >/dev/null
cmake --build "$build" -j"$JOBS" --target Tavrix minimal_dialog bare_xlib map_timer >/dev/null

work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/measure_lib.sh"
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SESSION_MANAGER

map_timer="$build/bench/startup/map_timer"
launcher=()
names=(Tavrix "minimal Qt dialog" "bare Xlib window")
programs=("$build/app/Tavrix" "$build/bench/startup/minimal_dialog" "$build/bench/startup/bare_xlib")
measure_all "$runs"

echo "Start-up under Xvfb ($DISPLAY), $runs runs of each, median [min - max]"
print_figures 20
