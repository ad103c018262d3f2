#!/usr/bin/python3
"""Figures for tavrix.chain and the Dask example: a generated chain of a
million rows (bench/make_chain.py) from a pandas frame to the result frame,
on one thread and on every core, with its columns as pandas reads them and
as text; then file to files on Dask clusters of 1 and 3 worker processes
on this machine (read_csv, map_partitions over tavrix.chain, to_csv),
beside tavrix-chain from file to file on as many threads. Checks first that
tavrix.chain and tavrix-chain give the same text.

usage: python_chain_bench.py CHAIN.csv TAVRIX_CHAIN [RUNS]
"""
import io
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import pandas as pd

import tavrix

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "examples"))
import dask_chains  # noqa: E402  (the example, as users run it)


def median_seconds(runs, work, warm=True):
    if warm:
        work()
    seconds = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        seconds.append(time.perf_counter() - start)
    return sorted(seconds)[len(seconds) // 2]


def main():
    chain_file, program = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    cores = len(os.sched_getaffinity(0))
    numbers = pd.read_csv(chain_file)
    texts = pd.read_csv(chain_file, dtype=str, keep_default_na=False)
    rows = len(numbers)
    print(f"{rows:,} rows from {os.path.basename(chain_file)}; {cores} cores; medians of {runs} runs")

    def line(name, seconds, note=""):
        print(f"  {name:<64} {seconds:8.3f} s {1e9 * seconds / rows:8.1f} ns/row   {note}")

    # The same text as tavrix-chain, before any timing.
    written = tavrix.chain(texts).to_csv(index=False, lineterminator="\n").encode()
    expected = subprocess.run([program, "-q", chain_file], check=True, capture_output=True).stdout
    if written != expected:
        sys.exit("tavrix.chain's frame, written with to_csv, differs from tavrix-chain's output")
    print(f"  tavrix.chain written with to_csv is tavrix-chain's output, byte for byte ({len(expected):,} bytes)")

    read = median_seconds(max(1, runs // 2), lambda: pd.read_csv(chain_file), warm=False)
    read_text = median_seconds(max(1, runs // 2), lambda: pd.read_csv(chain_file, dtype=str, keep_default_na=False),
                               warm=False)
    line("pandas.read_csv, as pandas types the columns", read)
    line("pandas.read_csv, dtype=str, keep_default_na=False", read_text)
    for name, frame in (("numeric columns", numbers), ("text columns", texts)):
        one = median_seconds(runs, lambda: tavrix.chain(frame, threads=1))
        every = median_seconds(runs, lambda: tavrix.chain(frame))
        line(f"tavrix.chain, {name}, 1 thread", one)
        line(f"tavrix.chain, {name}, {cores} threads", every, f"{one / every:.1f} x the speed of 1 thread")
        greeks = median_seconds(runs, lambda: tavrix.chain(frame, greeks=True, threads=1))
        line(f"tavrix.chain, {name}, greeks=True, 1 thread", greeks)
    write = median_seconds(max(1, runs // 2), lambda: tavrix.chain(texts).to_csv(io.StringIO(), index=False),
                           warm=False)
    line(f"tavrix.chain and DataFrame.to_csv, text columns, {cores} threads", write)

    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out.csv")
        # Written to standard output, redirected to a file, as bench/chain.sh
        # runs it (with -o it also makes sure the file is on disk before it
        # takes the old one's place).
        def to_file(threads):
            with open(out, "wb") as written:
                subprocess.run([program, "-q", "-j", str(threads), chain_file], stdout=written, check=True)

        for threads in (1, 3, cores):
            seconds = median_seconds(runs, lambda: to_file(threads))
            line(f"tavrix-chain, file to file, on {threads} thread{'s' if threads > 1 else ''}", seconds)
        from distributed import Client, LocalCluster
        for workers in (1, 3):
            start = time.perf_counter()
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                              dashboard_address=None) as cluster, Client(cluster):
                started = time.perf_counter() - start
                folder = os.path.join(scratch, f"dask-{workers}")
                seconds = median_seconds(max(1, runs // 2),
                                         lambda: dask_chains.solve([chain_file], folder, {}, blocksize="16MB"))
            line(f"Dask, {workers} worker process{'es' if workers > 1 else ''} of 1 thread, file to files", seconds,
                 f"(starting the cluster: {started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
