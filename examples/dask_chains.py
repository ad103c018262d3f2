#!/usr/bin/python3
"""Option chains beyond one machine: CSV files (a folder of them, or one
large file read in blocks) through tavrix.chain on a Dask cluster, one
partition a task, and written back as CSV, a file a partition or one file.

Every field is read as text and passes through as it came, so the result
holds the rows tavrix-chain would write for the same files, with the same
added columns and values. The options are tavrix-chain's.

usage:
  dask_chains.py [--scheduler tcp://HOST:8786 | --local-workers N] [--blocksize 64MB]
                 [--single-file] [tavrix-chain's options] INPUT... OUTPUT

  INPUT   CSV files or patterns ("chains/*.csv"), read in their order, each
          with a header row
  OUTPUT  a folder that receives part-00000.csv, part-00001.csv ... (each
          with the header), or with --single-file one CSV file: its parts
          are written to a folder beside it and joined, in order, where
          the script runs, once every part is done, so a part a worker
          wrote twice (after another worker died) is there only once, and
          OUTPUT appears whole or not at all

For example, on a cluster whose scheduler runs on host1:

  dask_chains.py --scheduler tcp://host1:8786 --spot 263.95 --rate 4.1 \\
      --as-of 2026-12-18 --column symbol=Contract --column expiry=Expiration \\
      --quote bid,mid,ask --greeks 'chains/*.csv' results/

Without --scheduler the script starts a cluster of its own on this machine
(--local-workers worker processes, one thread each), reachable from this
machine only: it listens on 127.0.0.1, its web pages too. Each worker needs
the tavrix module (python3-tavrix) and must reach the input files, and the
output folder, at the same paths: a shared file system, or one machine.
"""

import argparse
import contextlib
import os
import shutil
import sys
import tempfile

import dask.dataframe as dd
import pandas as pd
from distributed import Client, LocalCluster

import tavrix

# tavrix-chain's options that take a value: tavrix.chain's name for each,
# and how its text is read.
VALUES = {"spot": ("spot", float), "rate": ("rate", float), "dividend": ("dividend", float),
          "days": ("days", float), "price": ("price", float), "strike": ("strike", float),
          "type": ("type", str), "expiry": ("expiry", str), "as-of": ("as_of", str),
          "date-order": ("date_order", str), "quote": ("quote", str)}


def arguments(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     epilog=__doc__[__doc__.index("For example"):],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="the Dask scheduler, as tcp://host:8786")
    where.add_argument("--local-workers", type=int, default=3, metavar="N",
                       help="worker processes of a cluster on this machine (default 3)")
    parser.add_argument("--blocksize", default="64MB", help="bytes of input a partition reads (default 64MB)")
    parser.add_argument("--single-file", action="store_true", help="write OUTPUT as one CSV file")
    parser.add_argument("--column", action="append", default=[], metavar="FIELD=HEADER",
                        help="the column that holds FIELD (repeatable), as in tavrix-chain")
    parser.add_argument("--greeks", action="store_true", help="add delta, gamma, vega, theta and rho")
    for option, (_, read) in VALUES.items():
        parser.add_argument(f"--{option}", type=read, help=f"tavrix-chain's --{option}")
    parser.add_argument("inputs", nargs="+", metavar="INPUT")
    parser.add_argument("output", metavar="OUTPUT")
    return parser.parse_args(argv)


def chain_options(args):
    """tavrix.chain's keyword arguments for the command line's options."""
    options = {name: getattr(args, option.replace("-", "_")) for option, (name, _) in VALUES.items()}
    options = {name: value for name, value in options.items() if value is not None}
    if args.column:
        options["columns"] = dict(mapping.split("=", 1) for mapping in args.column)
    if args.greeks:
        options["greeks"] = True
    return options


def solve(inputs, output, options, *, blocksize="64MB", single_file=False):
    """Reads the chains, solves every partition with tavrix.chain on the
    cluster of the current Client, and writes the results."""
    # dtype=str and keep_default_na=False: every field arrives as the text
    # in the file, an empty field as "", and tavrix.chain reads it as
    # tavrix-chain reads a field.
    frame = dd.read_csv(inputs, dtype=str, keep_default_na=False, blocksize=blocksize)
    # The result's columns and types, from a frame of the same columns and no
    # rows: a missing column or a bad option fails here, before any work.
    empty = pd.DataFrame({name: pd.Series(dtype=object) for name in frame.columns})
    meta = tavrix.chain(empty, **options)
    # Dask runs a partition on each worker thread; one thread a partition
    # keeps the machine from being asked for more threads than it has.
    result = frame.map_partitions(tavrix.chain, meta=meta, threads=1, **options)
    if single_file:
        _write_one_file(result, meta, output)
    else:
        os.makedirs(output, exist_ok=True)
        result.to_csv(os.path.join(output, "part-*.csv"), name_function=_part_name, index=False)


def _part_name(i):
    return f"{i:05d}"


def _write_one_file(result, meta, output):
    """The result as one CSV file. Appending each partition to one file is
    not safe to retry: a partition whose worker dies while it writes is
    written again, after what the dead worker had written of it. So each
    partition is a file of its own, which a retry writes anew, and the files
    are joined only once all are done, and renamed into place."""
    folder = tempfile.mkdtemp(prefix=f".{os.path.basename(output)}.", suffix=".parts",
                              dir=os.path.dirname(os.path.abspath(output)))
    try:
        result.to_csv(os.path.join(folder, "part-*.csv"), name_function=_part_name, index=False, header=False)
        parts = [f"part-{_part_name(i)}.csv" for i in range(result.npartitions)]
        joined = os.path.join(folder, "joined.csv")
        with open(joined, "wb") as out:
            # The header as pandas writes it, once; the parts have none.
            out.write(meta.to_csv(index=False).encode())
            for name in parts:
                with open(os.path.join(folder, name), "rb") as part:
                    shutil.copyfileobj(part, out, 1 << 20)
        os.replace(joined, output)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


@contextlib.contextmanager
def local_cluster(workers):
    """A cluster of `workers` processes on this machine and a Client of it.
    Everything listens on 127.0.0.1 only, the web pages (the dashboard, the
    workers' status) too, on ports the system picks: nothing here is for
    other hosts to reach, and a second run does not collide with the first."""
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0") as cluster, \
            Client(cluster) as client:
        yield cluster, client


def main(argv=None):
    args = arguments(argv)
    options = chain_options(args)
    if args.scheduler:
        with Client(args.scheduler, timeout="30s"):
            solve(args.inputs, args.output, options, blocksize=args.blocksize, single_file=args.single_file)
        return 0
    with local_cluster(args.local_workers):
        solve(args.inputs, args.output, options, blocksize=args.blocksize, single_file=args.single_file)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (OSError, ValueError, TypeError) as error:
        # A missing file or column, or a bad option: said in one line, as
        # tavrix-chain says it, with its exit status.
        print(f"dask_chains.py: {error}", file=sys.stderr)
        sys.exit(2)
