#!/usr/bin/env bash
# Figures for the Python module: a million implied volatilities of a
# generated chain (the rows bench/chain.sh reads) through
# tavrix.implied_volatility on one thread and on every core, with statuses
# and greeks, beside the C++ batch search on the same options, a vectorised
# NumPy/SciPy inversion and a Python loop over QuantLib; then tavrix.chain on
# the chain as a pandas frame, and the Dask example on clusters of 1 and 3
# worker processes beside tavrix-chain. Installs what is missing and builds
# in build-bench (Release) first.
#
# usage: bench/python.sh [RUNS]     (RUNS of each timed case, default 5)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt" --without-recommends "$TAVRIX_ROOT/tools/packages-test.txt"
runs="${1:-5}"
build="${TAVRIX_BENCH_BUILD:-$TAVRIX_ROOT/build-bench}"
cmake -S "$TAVRIX_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=ON -DTAVRIX_PYTHON=ON >/dev/null
cmake --build "$build" -j"$JOBS" --target tavrix_python batch_timing tavrix-chain >/dev/null

data="$build/chain-data"
mkdir -p "$data"
# Files of an earlier make_chain.py have no bid and ask: made anew.
if [ ! -s "$data/chain-1m.csv" ] || ! head -n 1 "$data/chain-1m.csv" | grep -q ',bid,ask,'; then
    echo "generating $data/chain-1m.csv"
    /usr/bin/python3 "$TAVRIX_ROOT/bench/make_chain.py" 1000000 >"$data/chain-1m.csv"
fi
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
export PYTHONPATH="$build/python"
/usr/bin/python3 "$TAVRIX_ROOT/bench/python_bench.py" "$data/chain-1m.csv" "$build/bench/batch_timing" "$runs"
/usr/bin/python3 "$TAVRIX_ROOT/bench/python_chain_bench.py" "$data/chain-1m.csv" "$build/chain/tavrix-chain" "$runs"
