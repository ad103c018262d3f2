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

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" "$TAVRIX_ROOT/tools/packages-test.txt"
cmake -S "$TAVRIX_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=ON >/dev/null
cmake --build "$build" -j"$JOBS" --target Tavrix minimal_dialog bare_xlib map_timer >/dev/null

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, on the first free number; nothing else runs on it.
# -noreset: the server would otherwise reset whenever its last client has
# gone, between two runs, and refuse connections while it does.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SESSION_MANAGER

names=(Tavrix "minimal Qt dialog" "bare Xlib window")
programs=("$build/app/Tavrix" "$build/bench/startup/minimal_dialog" "$build/bench/startup/bare_xlib")

measure() {  # index, output file
    if ! "$build/bench/startup/map_timer" "$settle" "${programs[$1]}" >>"$2" 2>"$work/errors"; then
        echo "${names[$1]} failed:" >&2
        cat "$work/errors" >&2
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb has ended:" >&2; cat "$work/xvfb.log" >&2; }
        exit 1
    fi
}

for i in "${!programs[@]}"; do measure "$i" /dev/null; done
for _ in $(seq "$runs"); do
    for i in "${!programs[@]}"; do measure "$i" "$work/$i"; done
done

# median [min - max] of column $2 of file $1, divided by $3
stats() {
    awk -v c="$2" -v d="$3" '{print $c / d}' "$1" | sort -g |
        awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                               printf "%8.2f  [%8.2f - %8.2f]", m, v[1], v[NR]}'
}
median() { stats "$1" "$2" 1 | awk '{print $1}'; }

echo "Start-up under Xvfb ($DISPLAY), $runs runs of each, median [min - max]"
echo "$(uname -srm); $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores"
printf "%-20s %30s   %30s\n" program "time to map (ms)" "peak resident memory (MiB)"
for i in "${!programs[@]}"; do
    printf "%-20s %30s   %30s\n" "${names[$i]}" "$(stats "$work/$i" 1 1)" "$(stats "$work/$i" 2 1024)"
done
for i in 1 2; do
    printf "Tavrix / %-18s time %6.2f   memory %6.2f\n" "${names[$i]}:" \
        "$(echo "$(median "$work/0" 1) $(median "$work/$i" 1)" | awk '{print $1 / $2}')" \
        "$(echo "$(median "$work/0" 2) $(median "$work/$i" 2)" | awk '{print $1 / $2}')"
done
