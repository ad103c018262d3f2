#!/usr/bin/env bash
# Start-up time and peak memory of the Windows calculator under wine, side
# by side with the same dialog template in a program that does nothing
# else (minimal_win32_dialog), and the size of Tavrix.exe.
#
#   bench/startup/windows.sh [RUNS]        (default 21 runs of each program)
#
# Installs what is missing, builds both programs with the windows preset
# (Release) and map_timer in build-bench, starts a private Xvfb and, with a
# wine server and wine's desktop already up on it (as on a desktop where
# wine has run before), runs the two in turn, RUNS times each after one
# warm-up run. map_timer measures each run: milliseconds from starting the
# program to the mapping of its window, and the peak resident memory of
# the program's wine process after the window has been up for SETTLE_MS
# (default 500) milliseconds. The look and the figures are wine's, not
# Windows'.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/common.sh"

runs="${1:-21}"
settle="${SETTLE_MS:-500}"
linux_build="${TAVRIX_BENCH_BUILD:-$TAVRIX_ROOT/build-bench}"
windows_build="$TAVRIX_ROOT/build-windows"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" --without-recommends "$TAVRIX_ROOT/tools/packages-test.txt"
cmake -S "$TAVRIX_ROOT" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=ON >/dev/null
cmake --build "$linux_build" -j"$JOBS" --target map_timer >/dev/null
(cd "$TAVRIX_ROOT" && cmake --preset windows >/dev/null)
cmake --build "$windows_build" -j"$JOBS" --target Tavrix minimal_win32_dialog >/dev/null
wine_run="$windows_build/wine-run.sh"

work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/measure_lib.sh"
cleanup() {
    "$wine_run" --stop
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb
unset WAYLAND_DISPLAY

# A wine server that stays, and wine's desktop on this display: a server of
# this build still up from elsewhere (a test run) goes first, since the
# desktop takes its display from the first program that opens it.
"$wine_run" --stop
"$wine_run" --start

map_timer="$linux_build/bench/startup/map_timer"
launcher=("$wine_run")
names=(Tavrix "minimal Win32 dialog")
programs=("$windows_build/app/win32/Tavrix.exe" "$windows_build/bench/startup/minimal_win32_dialog.exe")
measure_all "$runs"

echo "Start-up under wine $("$wine_run" --version 2>/dev/null || true) and Xvfb ($DISPLAY), $runs runs of each, median [min - max]"
print_figures 22

exe="${programs[0]}"
stripped="$work/Tavrix-stripped.exe"
x86_64-w64-mingw32-strip -o "$stripped" "$exe"
echo "Tavrix.exe: $(stat -c %s "$stripped") bytes as shipped (stripped, as in the zip), $(stat -c %s "$exe") with its symbols"
