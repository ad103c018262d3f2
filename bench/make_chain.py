#!/usr/bin/python3
"""Writes a real-looking option chain as CSV: one underlying a block of
expiries, each with strikes around the spot, calls and puts, prices from
Black-Scholes with a volatility smile, rounded to cents as a broker quotes
them, and a few rows a real export has too (no bid, a price below intrinsic).
The bid and the ask lie a spread around the model's price (1 cent or 3 % of
it, whichever is more, to each side); a bid that would be negative is 0, and
so is one in a hundred.

usage: make_chain.py ROWS [SEED] > chain.csv
"""
import math
import random
import sys


def norm_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def black_scholes(put, spot, strike, years, rate, vol):
    if years <= 0 or vol <= 0:
        intrinsic = (strike - spot) if put else (spot - strike)
        return max(intrinsic, 0.0)
    s = vol * math.sqrt(years)
    d1 = (math.log(spot / strike) + (rate + 0.5 * vol * vol) * years) / s
    d2 = d1 - s
    call = spot * norm_cdf(d1) - strike * math.exp(-rate * years) * norm_cdf(d2)
    return call + strike * math.exp(-rate * years) - spot if put else call


def main():
    rows = int(sys.argv[1])
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rng = random.Random(seed)
    out = sys.stdout
    # The spreads come from a stream of their own, so that every other
    # column is what it was before the file had them.
    spreads = random.Random(f"spreads {seed}")
    out.write("symbol,expiry,type,strike,spot,price,bid,ask,rate,days,open_interest\n")
    symbols = ["BRNX", "KVLT", "ORAM", "TESV", "MWRK", "QLPH"]
    written = 0
    while written < rows:
        symbol = rng.choice(symbols)
        spot = round(rng.uniform(20, 900), 2)
        rate = round(rng.uniform(0.0, 5.5), 2)
        base_vol = rng.uniform(0.15, 0.8)
        for days in (3, 10, 17, 31, 45, 66, 94, 129, 185, 276, 367, 731):
            step = 0.5 if spot < 50 else 1 if spot < 150 else 5
            centre = round(spot / step) * step
            for k in range(-12, 13):
                strike = centre + k * step
                if strike <= 0:
                    continue
                for put in (False, True):
                    if written >= rows:
                        break
                    moneyness = math.log(strike / spot)
                    vol = base_vol * (1 + 0.8 * moneyness * moneyness - 0.2 * moneyness)
                    model = black_scholes(put, spot, strike, days / 365.0, rate / 100, vol)
                    price = round(max(model, 0.01), 2)
                    if rng.random() < 0.002:
                        price = 0.0
                    half = max(0.01, 0.03 * model)
                    bid = 0.0 if spreads.random() < 0.01 else round(max(model - half, 0.0), 2)
                    ask = round(model + half, 2)
                    out.write(f"{symbol},2027-{1 + days // 31 % 12:02d}-{1 + days % 28:02d},"
                              f"{'put' if put else 'call'},{strike:g},{spot},{price},{bid},{ask},{rate},{days},"
                              f"{rng.randrange(0, 20000)}\n")
                    written += 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
