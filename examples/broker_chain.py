#!/usr/bin/python3
"""Writes an option chain as a broker exports it: one row a contract, with
its OSI symbol, the expiry date, Call or Put, the strike, bid, ask, last
trade and volume, but neither the underlying's price nor a rate, which the
reader gives once for the whole file. Prices come from Black-Scholes-Merton
on a volatility smile, with a spread that widens away from the money, bids
of 0 far out of it, and no last trade where nothing traded.

usage: broker_chain.py [--underlying BRNX] [--spot 263.95] [--as-of 2026-12-18] [--seed 1] > chain.csv

The sample chain of the examples, brnx_chain.csv, is this program's output
with its defaults; the Dask tests write several with other underlyings.
"""

import argparse
import datetime
import math
import random
import sys

HEADER = "Contract,Expiration,Call/Put,Strike,Bid,Ask,Last,Volume\n"
RATE, DIVIDEND = 4.1, 0.6  # percent a year, what the examples pass as rate and dividend
EXPIRY_DAYS = (28, 63, 119, 273)
STRIKE_STEPS = range(-20, 21)


def _normal(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def _value(put, spot, strike, years, vol):
    forward = spot * math.exp((RATE - DIVIDEND) / 100 * years)
    discount = math.exp(-RATE / 100 * years)
    width = vol * math.sqrt(years)
    d1 = (math.log(forward / strike) + 0.5 * width * width) / width
    call = discount * (forward * _normal(d1) - strike * _normal(d1 - width))
    return call - discount * (forward - strike) if put else call


def _ticks(value, tick, up):
    steps = value / tick
    return round((math.ceil(steps - 1e-9) if up else math.floor(steps + 1e-9)) * tick, 2)


def rows(underlying="BRNX", spot=263.95, as_of=datetime.date(2026, 12, 18), seed=1):
    """The chain's rows as CSV lines, header first."""
    rng = random.Random(seed)
    yield HEADER
    step = 2.5 if spot < 100 else 5.0 if spot < 500 else 25.0
    centre = round(spot / step) * step
    for days in EXPIRY_DAYS:
        expiry = as_of + datetime.timedelta(days=days)
        years = days / 365.0
        atm = 0.31 + 0.05 / math.sqrt(days / 30.0)
        for k in STRIKE_STEPS:
            strike = centre + k * step * (1 + days // 200)
            if strike <= 0:
                continue
            moneyness = math.log(strike / spot) / math.sqrt(years)
            vol = atm * (1 - 0.2 * moneyness + 0.12 * moneyness * moneyness)
            for put in (False, True):
                mid = _value(put, spot, strike, years, vol)
                half = max(0.025, 0.015 * mid, 0.1 * abs(moneyness)) * rng.uniform(0.8, 1.2)
                bid = max(_ticks(mid - half, 0.05, up=False), 0.0)
                ask = max(_ticks(mid + half, 0.05, up=True), 0.05)
                traded = bid > 0 and rng.random() < 0.8
                last = f"{round(rng.uniform(bid, ask), 2):.2f}" if traded else ""
                volume = rng.randrange(1, 3000) if traded else 0
                symbol = f"{underlying}{expiry:%y%m%d}{'P' if put else 'C'}{round(strike * 1000):08d}"
                yield (f"{symbol},{expiry:%Y-%m-%d},{'Put' if put else 'Call'},{strike:.2f},"
                       f"{bid:.2f},{ask:.2f},{last},{volume}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--underlying", default="BRNX")
    parser.add_argument("--spot", type=float, default=263.95)
    parser.add_argument("--as-of", type=datetime.date.fromisoformat, default=datetime.date(2026, 12, 18))
    parser.add_argument("--seed", type=int, default=1)
    arguments = parser.parse_args()
    sys.stdout.writelines(rows(arguments.underlying, arguments.spot, arguments.as_of, arguments.seed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
