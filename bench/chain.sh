#!/usr/bin/env bash
# End-to-end figures for tavrix-chain, side by side in one run: a generated
# real-looking chain of 1,000,000 rows and one ten times larger, through
# tavrix-chain on one thread and on every core (wall time and peak resident
# memory, median and range of several runs), by default and with the bid,
# the mid and the ask and their greeks, and the 1,000,000 rows through a
# plain Python loop over QuantLib. Then the batch-search benchmark.
#
# usage: bench/chain.sh [RUNS]     (RUNS of each tavrix-chain case, default 5)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" --without-recommends "$TAVRIX_ROOT/tools/packages-test.txt"
runs="${1:-5}"
build="${TAVRIX_BENCH_BUILD:-$TAVRIX_ROOT/build-bench}"
cmake -S "$TAVRIX_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=ON >/dev/null
cmake --build "$build" -j"$JOBS" --target tavrix-chain batch_bench >/dev/null
program="$build/chain/tavrix-chain"
bench="$TAVRIX_ROOT/bench"

data="$build/chain-data"
mkdir -p "$data"
# Files of an earlier make_chain.py have no bid and ask: made anew.
if [ ! -s "$data/chain-1m.csv" ] || ! head -n 1 "$data/chain-1m.csv" | grep -q ',bid,ask,'; then
    echo "generating $data/chain-1m.csv"
    /usr/bin/python3 "$bench/make_chain.py" 1000000 >"$data/chain-1m.csv"
    rm -f "$data/chain-10m.csv"
fi
# bench/python.sh makes chain-1m.csv alone: the ten-fold file from it where
# it is missing or older.
if [ ! -s "$data/chain-10m.csv" ] || [ "$data/chain-1m.csv" -nt "$data/chain-10m.csv" ]; then
    echo "generating $data/chain-10m.csv"
    { cat "$data/chain-1m.csv"; for _ in 2 3 4 5 6 7 8 9 10; do tail -n +2 "$data/chain-1m.csv"; done; } \
        >"$data/chain-10m.csv"
fi
out="$data/out.csv"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
for size in 1m 10m; do
    input="$data/chain-$size.csv"
    echo "chain-$size.csv: $(($(wc -l <"$input") - 1)) rows, $(($(stat -c %s "$input") >> 20)) MiB"
    r=$runs
    [ "$size" = 10m ] && r=$(((runs + 1) / 2))
    quotes=(--quote bid,mid,ask --greeks)
    /usr/bin/python3 "$bench/measure.py" "tavrix-chain, 1 thread" "$r" "$out" -- "$program" -q -j 1 "$input"
    /usr/bin/python3 "$bench/measure.py" "  bid, mid, ask, greeks" "$r" "$out" -- \
        "$program" -q -j 1 "${quotes[@]}" "$input"
    /usr/bin/python3 "$bench/measure.py" "tavrix-chain, $(nproc) threads" "$r" "$out" -- "$program" -q "$input"
    /usr/bin/python3 "$bench/measure.py" "  bid, mid, ask, greeks" "$r" "$out" -- \
        "$program" -q "${quotes[@]}" "$input"
    /usr/bin/python3 "$bench/measure.py" "--method exact, 1 thread" "$r" "$out" -- \
        "$program" -q -j 1 --method exact "$input"
    /usr/bin/python3 "$bench/measure.py" "--method exact, $(nproc) threads" "$r" "$out" -- \
        "$program" -q --method exact "$input"
done
echo "Python loop over QuantLib on chain-1m.csv (one run):"
/usr/bin/python3 "$bench/measure.py" "python3 + QuantLib" 1 "$out" -- \
    /usr/bin/python3 "$bench/quantlib_chain.py" "$data/chain-1m.csv" "$data/quantlib-out.csv"
rm -f "$out" "$data/quantlib-out.csv"

echo "The batch search on its own (bench/batch_bench.cpp):"
"$build/bench/batch_bench"
