#!/usr/bin/env python3
"""Prints the polynomial of pricing/exact_implied_volatility.cpp's first
guess near the money: a as a function of L = ln(a / psi(a)), where
psi(a) = phi(a) - a Phi(-a), for a from 1/2 to 8, as the interpolating
polynomial of degree 8 in z = (sqrt(L) - middle) / half at the Chebyshev
points (mpmath, 40 digits), its coefficients rounded to double, and the
largest relative error of the rounded polynomial on a grid of 2,000 points.

  near_money_fit.py
"""
import mpmath as mp

mp.mp.dps = 40
DEGREE = 8
LOW, HIGH = mp.mpf(1) / 2, mp.mpf(8)


def psi(a):
    return mp.npdf(a) - a * mp.ncdf(-a)


def ell(a):
    return mp.log(a / psi(a))


def main():
    u0, u1 = mp.sqrt(ell(LOW)), mp.sqrt(ell(HIGH))
    middle, half = (u0 + u1) / 2, (u1 - u0) / 2

    def a_at(z):
        u = middle + half * z
        return mp.findroot(lambda a: ell(a) - u * u, mp.sqrt(2 * u * u))

    n = DEGREE + 1
    nodes = [mp.cos(mp.pi * (k + mp.mpf(1) / 2) / n) for k in range(n)]
    vandermonde = mp.matrix([[z**j for j in range(n)] for z in nodes])
    exact = mp.lu_solve(vandermonde, mp.matrix([a_at(z) for z in nodes]))
    rounded = [float(exact[j]) for j in range(n)]
    worst = 0
    for i in range(2000):
        z = -1 + 2 * mp.mpf(i) / 1999
        p = sum(mp.mpf(rounded[j]) * z**j for j in range(n))
        worst = max(worst, abs(p / a_at(z) - 1))
    print("// sqrt(L) from %s to %s: middle %s, half %s" % (mp.nstr(u0, 17), mp.nstr(u1, 17),
                                                          float(middle).hex(), float(half).hex()))
    print("// L from %s to %s" % (mp.nstr(u0 * u0, 17), mp.nstr(u1 * u1, 17)))
    print("// largest relative error %.3g" % float(worst))
    print("{" + ", ".join(c.hex() for c in rounded) + "}")


if __name__ == "__main__":
    main()
