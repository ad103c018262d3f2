#!/usr/bin/python3
"""The volatility smile of a broker's option chain as a picture: the chain
through tavrix.chain with the bid, mid and ask of every contract, then for
each expiry the mid's volatility against the strike as a line, with the
band between the bid's and the ask's volatilities around it. Out of the
money options are drawn (puts below the spot, calls above), as traders read
a smile; rows whose quote determines no volatility are left out.

usage: smile.py [CHAIN.csv] [-o smile.png] [--spot 263.95] [--rate 4.1] [--dividend 0.6] [--as-of 2026-12-18]

CHAIN.csv defaults to brnx_chain.csv beside this script (written by
broker_chain.py), whose columns are Contract, Expiration, Call/Put,
Strike, Bid, Ask, Last and Volume.
"""

import argparse
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")  # a file, not a window: runs without a display
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

import tavrix  # noqa: E402

SAMPLE = pathlib.Path(__file__).resolve().with_name("brnx_chain.csv")


def arguments(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("chain", nargs="?", default=str(SAMPLE), help="the broker's CSV file")
    parser.add_argument("-o", "--output", default="smile.png", help="the PNG file to write")
    parser.add_argument("--spot", type=float, default=263.95, help="the underlying's price")
    parser.add_argument("--rate", type=float, default=4.1, help="the risk-free rate, percent a year")
    parser.add_argument("--dividend", type=float, default=0.6, help="the dividend yield, percent a year")
    parser.add_argument("--as-of", default="2026-12-18", help="the day of the quotes")
    return parser.parse_args(argv)


def smile_frame(path, spot, rate, dividend, as_of):
    """The chain with tavrix-chain's columns for its bid, mid and ask."""
    frame = pd.read_csv(path, dtype=str, keep_default_na=False)
    return tavrix.chain(frame, columns={"type": "Call/Put", "expiry": "Expiration"}, quote="bid,mid,ask",
                        spot=spot, rate=rate, dividend=dividend, as_of=as_of)


def plot(chain, spot, output):
    figure, axes = plt.subplots(figsize=(9, 5.5), dpi=110)
    strike = pd.to_numeric(chain["Strike"], errors="coerce")
    put = chain["Call/Put"].str.lower().str.startswith("p")
    out_of_the_money = np.where(put, strike <= spot, strike > spot)
    every_quote_ok = (chain["status_bid"] == "ok") & (chain["status_mid"] == "ok") & (chain["status_ask"] == "ok")
    shown = chain[out_of_the_money & every_quote_ok].assign(strike=strike)
    colours = plt.get_cmap("viridis")(np.linspace(0.0, 0.85, shown["Expiration"].nunique()))
    for colour, (expiry, rows) in zip(colours, shown.groupby("Expiration")):
        rows = rows.sort_values("strike")
        axes.fill_between(rows["strike"], rows["iv_bid"], rows["iv_ask"], color=colour, alpha=0.22, linewidth=0)
        axes.plot(rows["strike"], rows["iv_mid"], color=colour, marker="o", markersize=3, linewidth=1.6,
                  label=f"{expiry} ({int(rows['days'].iloc[0])} days)" if "days" in rows else expiry)
    axes.axvline(spot, color="0.4", linestyle="--", linewidth=1)
    axes.annotate(f"spot {spot:g}", (spot, 1), xycoords=("data", "axes fraction"), xytext=(4, -14),
                  textcoords="offset points", color="0.3")
    axes.set_xlabel("strike")
    axes.set_ylabel("implied volatility (percent a year)")
    axes.set_title("Volatility smile by expiry: the mid's volatility, the band from the bid's to the ask's")
    axes.grid(True, color="0.9")
    axes.legend(title="expiry")
    figure.tight_layout()
    figure.savefig(output)
    plt.close(figure)


def main(argv=None):
    args = arguments(argv)
    chain = smile_frame(args.chain, args.spot, args.rate, args.dividend, args.as_of)
    plot(chain, args.spot, args.output)
    print(f"{args.output}: the smiles of {chain['Expiration'].nunique()} expiries from {len(chain)} contracts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
