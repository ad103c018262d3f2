#!/usr/bin/env bash
# The replayed implied-volatility search against the full bisection on many
# random cases, outside CI: JOBS seeds at once, COUNT cases each, in a build
# of its own. Prints each seed's line and the totals: cases, results that
# differ (any is a fault; each is printed), real pricings per result and the
# share that fell back to the full bisection.
#
# usage: tools/replay_sweep.sh [TOTAL [JOBS]]    (default 100000000 cases, 4 jobs)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
total="${1:-100000000}"
jobs="${2:-4}"
build="${TAVRIX_SWEEP_BUILD:-$root/build-sweep}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIX_GUI=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target replay_sweep >/dev/null
each=$(((total + jobs - 1) / jobs))
out="$(mktemp -d)"
pids=()
for ((seed = 1; seed <= jobs; ++seed)); do
    "$build/tests/pricing_equivalence/replay_sweep" "$((1000 + seed))" "$each" >"$out/$seed.txt" &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
cat "$out"/*.txt
awk '/^seed/ { cases += $4; differ += $6; pricings += $8; fallbacks += $10 }
     END { printf "total: %d cases, %d differ, %.3f real pricings per result, %.3f%% fell back\n",
                  cases, differ, pricings / cases, 100 * fallbacks / cases }' "$out"/*.txt
rm -r "$out"
exit "$status"
