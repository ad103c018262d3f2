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
          with the header), or with --single-file one CSV file

For example, on a cluster whose scheduler runs on host1:

  dask_chains.py --scheduler tcp://host1:8786 --spot 263.95 --rate 4.1 \\
      --as-of 2026-12-18 --column symbol=Contract --column expiry=Expiration \\
      --quote bid,mid,ask --greeks 'chains/*.csv' results/

Without --scheduler the script starts a cluster of its own on this machine
(--local-workers worker processes, one thread each). Each worker needs the
tavrix module (python3-tavrix) and must reach the input files, and the
output folder, at the same paths: a shared file system, or one machine.
"""

import argparse
import os
import sys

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
        result.to_csv(output, single_file=True, index=False)
    else:
        os.makedirs(output, exist_ok=True)
        result.to_csv(os.path.join(output, "part-*.csv"), name_function=lambda i: f"{i:05d}", index=False)


def main(argv=None):
    args = arguments(argv)
    options = chain_options(args)
    if args.scheduler:
        with Client(args.scheduler, timeout="30s"):
            solve(args.inputs, args.output, options, blocksize=args.blocksize, single_file=args.single_file)
        return 0
    with LocalCluster(n_workers=args.local_workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster):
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
