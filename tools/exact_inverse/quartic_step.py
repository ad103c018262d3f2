#!/usr/bin/env python3
"""Measures the constant of the quartic step's error that the exact implied
volatility's stopping rule rests on (pricing/exact_implied_volatility.cpp).

For x = -|x| <= 0 and a root r, the objective is g(s) = ln(B(s)/b) where
b = B(r) <= c = e^(x/2) - b, else g(s) = ln(c/C(s)), C = e^(x/2) - B, with
B the normalised Black value out of the money (pricing/exact_terms.h). From
s0 = r (1 + eps) the script takes, at 80 digits, the quartic step
  d = h (1 + a2 h) / (1 + 2 a2 h + a3 h^2),  h = -g/g',
with the analytic derivatives the library uses, and prints the largest
  |s0 + d - r| r^3 / (d^4 (1 + |x| + r^2/4))
over log-uniform draws of |x|, r and |eps| (each run its own range of |x|
and seed), the worst cases as they are found.

  quartic_step.py [count] [log10 |x| low] [log10 |x| high] [seed]

The stopping rule assumes the printed constant below 0.85; the runs behind
that figure: (5000, 0, 2, 12), (5000, -14, 0, 13), (5000, 1, 2.8, 14),
(5000, -3, 1, 15), (5000, 1.5, 3, 16).
"""
import random
import sys

import mpmath as mp

mp.mp.dps = 80


def value(x, s):
    return mp.exp(x / 2) * mp.ncdf(x / s + s / 2) - mp.exp(-x / 2) * mp.ncdf(x / s - s / 2)


def complement(x, s):
    # Directly, not as the limit less the value, which cancels at large s.
    return mp.exp(x / 2) * mp.ncdf(-(x / s + s / 2)) + mp.exp(-x / 2) * mp.ncdf(x / s - s / 2)


def quartic_step(x, s, b, c, on_value):
    density = mp.exp(-(x * x / (s * s) + s * s / 4) / 2) / mp.sqrt(2 * mp.pi)
    k = x * x / s**3 - s / 4
    k1 = -3 * x * x / s**4 - mp.mpf(1) / 4
    if on_value:
        v = value(x, s)
        g, q = mp.log(v / b), density / v
        g2, g3 = q * k - q * q, q * (k * k + k1) - 3 * q * q * k + 2 * q**3
    else:
        v = complement(x, s)
        g, q = mp.log(c / v), density / v
        g2, g3 = q * k + q * q, q * (k * k + k1) + 3 * q * q * k + 2 * q**3
    h = -g / q
    a2, a3 = g2 / (2 * q), g3 / (6 * q)
    return h * (1 + a2 * h) / (1 + 2 * a2 * h + a3 * h * h)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
    low = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
    high = float(sys.argv[3]) if len(sys.argv) > 3 else 2.0
    random.seed(int(sys.argv[4]) if len(sys.argv) > 4 else 12)
    worst = 0
    for _ in range(count):
        abs_x = 10 ** random.uniform(low, high)
        r = mp.mpf(10 ** random.uniform(-5, 2.5))
        x = -mp.mpf(abs_x)
        b, c = value(x, r), complement(x, r)
        if b <= 0 or c <= 0:
            continue
        eps = 10 ** random.uniform(-6, -2) * random.choice([-1, 1])
        s0 = r * (1 + eps)
        d = quartic_step(x, s0, b, c, b <= c)
        if d == 0:
            continue
        ratio = abs(s0 + d - r) * r**3 / (abs(d) ** 4 * (1 + abs_x + r * r / 4))
        if ratio > worst:
            worst = ratio
            print("|x| %.6g  r %.6g  eps %.3g  %s  constant %.4g" %
                  (abs_x, float(r), eps, "value" if b <= c else "complement", float(ratio)))
    print("largest constant %.4g" % float(worst))


if __name__ == "__main__":
    main()
