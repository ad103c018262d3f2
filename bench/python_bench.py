#!/usr/bin/python3
"""Figures for the Python module: the implied volatilities of a generated
option chain through tavrix.implied_volatility on one thread and on every
core, with the statuses and the greeks, beside the C++ batch search on the
same options (batch_timing), a Python loop over QuantLib, and a vectorised
NumPy/SciPy inversion written as a user would write it. Prints seconds and
ns per option; checks first that the module and the C++ batch agree bit
for bit.

usage: python_bench.py CHAIN.csv BATCH_TIMING [RUNS]
"""
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd
import QuantLib as ql
from scipy.special import ndtr

import tavrix


def median_seconds(runs, work):
    """The median of `runs` timed runs, after one untimed run that warms the
    caches, the threads' stacks and the allocator up."""
    work()
    seconds = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        seconds.append(time.perf_counter() - start)
    return sorted(seconds)[len(seconds) // 2]


def quantlib_loop(price, spot, strike, rate, days, is_call):
    """One option at a time, as bench/quantlib_chain.py does it."""
    result = np.full(price.size, np.nan)
    for i in range(price.size):
        try:
            years = days[i] / 365.0
            discount = math.exp(-rate[i] / 100.0 * years)
            std_dev = ql.blackFormulaImpliedStdDev(ql.Option.Call if is_call[i] else ql.Option.Put,
                                                   strike[i], spot[i] / discount, price[i], discount)
            result[i] = 100.0 * std_dev / math.sqrt(years)
        except (RuntimeError, ValueError, ZeroDivisionError):
            pass
    return result


def _black_scholes(sigma, spot, strike_pv, log_moneyness, drift, sqrt_t, is_call):
    """Prices and vegas at volatilities sigma (fractions), vectorised."""
    width = sigma * sqrt_t
    d1 = (log_moneyness + drift + 0.5 * width * width) / width
    d2 = d1 - width
    call = spot * ndtr(d1) - strike_pv * ndtr(d2)
    value = np.where(is_call, call, call - spot + strike_pv)
    vega = spot * sqrt_t * np.exp(-0.5 * d1 * d1) * (1.0 / math.sqrt(2.0 * math.pi))
    return value, vega


def numpy_newton(price, spot, strike, rate, days, is_call, tolerance=0.0005):
    """Safeguarded Newton on the whole array: Newton steps in volatility,
    a bisection step where Newton leaves the bracket [0, 500 %] it keeps,
    each option dropped from the work once its step is below `tolerance`
    volatility points (half the search's last bracket). Options whose price
    lies outside the model's range get NaN."""
    t = days / 365.0
    r = rate / 100.0
    strike_pv = strike * np.exp(-r * t)
    lower = np.where(is_call, np.maximum(spot - strike_pv, 0.0), np.maximum(strike_pv - spot, 0.0))
    upper = np.where(is_call, spot, strike_pv)
    result = np.full(price.size, np.nan)
    active = np.flatnonzero((price > lower) & (price < upper) & (t > 0))
    sqrt_t, log_m, drift = np.sqrt(t[active]), np.log(spot[active] / strike[active]), r[active] * t[active]
    s, k_pv, p, c = spot[active], strike_pv[active], price[active], is_call[active]
    # Corrado and Miller's guess, from the call price (a put's by parity),
    # kept inside the bracket.
    call = np.where(c, p, p + s - k_pv)
    half = call - 0.5 * (s - k_pv)
    root = np.sqrt(np.maximum(half * half - (s - k_pv) ** 2 / math.pi, 0.0))
    sigma = np.clip(math.sqrt(2.0 * math.pi) * (half + root) / (sqrt_t * (s + k_pv)), 0.01, 4.9)
    lo, hi = np.zeros_like(sigma), np.full_like(sigma, 5.0)
    step_limit = tolerance / 100.0
    for _ in range(100):
        value, vega = _black_scholes(sigma, s, k_pv, log_m, drift, sqrt_t, c)
        above = value > p
        hi = np.where(above, sigma, hi)
        lo = np.where(above, lo, sigma)
        with np.errstate(divide="ignore", invalid="ignore", over="ignore"):
            newton = sigma - (value - p) / vega
        following = np.where((newton > lo) & (newton < hi), newton, 0.5 * (lo + hi))
        done = (np.abs(following - sigma) < step_limit) | (hi - lo < step_limit)
        sigma = following
        if done.any():
            result[active[done]] = 100.0 * sigma[done]
            keep = ~done
            active, sigma, lo, hi = active[keep], sigma[keep], lo[keep], hi[keep]
            sqrt_t, log_m, drift, s, k_pv, p, c = (a[keep] for a in (sqrt_t, log_m, drift, s, k_pv, p, c))
        if active.size == 0:
            break
    return result


def numpy_bisection(price, spot, strike, rate, days, is_call):
    """Plain vectorised bisection over [0, 500 %] to a bracket narrower than
    0.001 volatility points, every option through every step."""
    t = days / 365.0
    r = rate / 100.0
    strike_pv = strike * np.exp(-r * t)
    sqrt_t, log_m, drift = np.sqrt(t), np.log(spot / strike), r * t
    lo, hi = np.zeros(price.size), np.full(price.size, 5.0)
    with np.errstate(divide="ignore", invalid="ignore"):
        while (hi - lo).max() >= 0.00001:
            sigma = 0.5 * (lo + hi)
            value, _ = _black_scholes(sigma, spot, strike_pv, log_m, drift, sqrt_t, is_call)
            above = value > price
            hi = np.where(above, sigma, hi)
            lo = np.where(above, lo, sigma)
    return 50.0 * (lo + hi)


def main():
    chain_file, batch_timing = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    frame = pd.read_csv(chain_file)
    price, spot, strike, rate, days = (frame[c].to_numpy(np.float64) for c in
                                       ("price", "spot", "strike", "rate", "days"))
    kind = frame["type"].to_numpy()
    is_call = np.char.lower(kind.astype(str)) == "call"
    count = price.size
    cores = len(os.sched_getaffinity(0))
    print(f"{count:,} options from {os.path.basename(chain_file)}; {cores} cores; medians of {runs} runs")

    def line(name, seconds, per_core=None):
        extra = f"   ({per_core})" if per_core else ""
        print(f"  {name:<66} {seconds:8.3f} s {1e9 * seconds / count:8.1f} ns/option{extra}")

    with tempfile.TemporaryDirectory() as scratch:
        requests, results = os.path.join(scratch, "requests.f64"), os.path.join(scratch, "results.f64")
        np.column_stack([price, spot, strike, rate, days, (~is_call).astype(np.float64)]).tofile(requests)
        cpp = float(subprocess.run([batch_timing, requests, results, str(runs)], check=True,
                                   capture_output=True, text=True).stdout)
        cpp_results = np.fromfile(results, dtype=np.float64)
        cpp_exact = float(subprocess.run([batch_timing, requests, results, str(runs), "exact"], check=True,
                                         capture_output=True, text=True).stdout)
        cpp_exact_results = np.fromfile(results, dtype=np.float64)
    # The search's result for every option, as the C++ batch gives it.
    module_results = tavrix.implied_volatility(price, spot, strike, rate, days, kind=kind, raw=True)
    differ = np.count_nonzero(module_results.view(np.uint64) != cpp_results.view(np.uint64))
    if differ:
        sys.exit(f"{differ} of {count} volatilities differ between the module and the C++ batch")
    print(f"  the module and the C++ batch agree on all {count:,} volatilities, bit for bit")

    one = median_seconds(runs, lambda: tavrix.implied_volatility(price, spot, strike, rate, days,
                                                                 kind=kind, threads=1))
    flags = median_seconds(runs, lambda: tavrix.implied_volatility(price, spot, strike, rate, days,
                                                                   kind=is_call, threads=1))
    every = median_seconds(runs, lambda: tavrix.implied_volatility(price, spot, strike, rate, days, kind=kind))
    every_flags = median_seconds(runs, lambda: tavrix.implied_volatility(price, spot, strike, rate, days,
                                                                         kind=is_call))
    line("C++ ImpliedVolatilities, one call, 1 thread", cpp)
    line("tavrix.implied_volatility, kind as text, 1 thread", one, f"{one / cpp:.2f} x the C++ batch")
    line("tavrix.implied_volatility, kind as booleans, 1 thread", flags, f"{flags / cpp:.2f} x the C++ batch")
    line(f"tavrix.implied_volatility, kind as text, {cores} threads", every,
         f"{one / every:.1f} x the speed of 1 thread")
    line(f"tavrix.implied_volatility, kind as booleans, {cores} threads", every_flags,
         f"{flags / every_flags:.1f} x the speed of 1 thread")

    raw = median_seconds(runs, lambda: tavrix.implied_volatility(price, spot, strike, rate, days, kind=is_call,
                                                                 raw=True, threads=1))
    line("tavrix.implied_volatility, raw=True (no NaN rule), booleans, 1 thread", raw,
         f"{raw / cpp:.2f} x the C++ batch")
    status = median_seconds(runs, lambda: tavrix.implied_volatility(price, spot, strike, rate, days, kind=is_call,
                                                                    return_status=True, threads=1))
    greeks = median_seconds(runs, lambda: tavrix.greeks(module_results, spot, strike, rate, days, kind=is_call,
                                                        threads=1))
    every_greeks = median_seconds(runs, lambda: tavrix.greeks(module_results, spot, strike, rate, days,
                                                              kind=is_call))
    line("tavrix.implied_volatility, return_status=True, booleans, 1 thread", status,
         f"{status / flags:.2f} x without the status")
    line("tavrix.greeks at the volatilities, booleans, 1 thread", greeks)
    line(f"tavrix.greeks at the volatilities, booleans, {cores} threads", every_greeks,
         f"{greeks / every_greeks:.1f} x the speed of 1 thread")

    exact_results = tavrix.implied_volatility(price, spot, strike, rate, days, kind=is_call, method="exact")
    same = (exact_results.view(np.uint64) == cpp_exact_results.view(np.uint64)) | (
        np.isnan(exact_results) & np.isnan(cpp_exact_results))
    if not same.all():
        sys.exit(f"{np.count_nonzero(~same)} of {count} exact volatilities differ between the module and the C++ batch")
    exact = median_seconds(runs, lambda: tavrix.implied_volatility(price, spot, strike, rate, days, kind=is_call,
                                                                   method="exact", threads=1))
    every_exact = median_seconds(runs, lambda: tavrix.implied_volatility(price, spot, strike, rate, days,
                                                                         kind=is_call, method="exact"))
    line("C++ ExactImpliedVolatilities, one call, 1 thread (the same bits)", cpp_exact)
    line('tavrix.implied_volatility, method="exact", booleans, 1 thread', exact,
         f"{exact / cpp_exact:.2f} x the C++ exact batch, {exact / flags:.2f} x the calculator's")
    line(f'tavrix.implied_volatility, method="exact", booleans, {cores} threads', every_exact,
         f"{exact / every_exact:.1f} x the speed of 1 thread")

    newton = median_seconds(max(1, runs // 2), lambda: numpy_newton(price, spot, strike, rate, days, is_call))
    bisection = median_seconds(1, lambda: numpy_bisection(price, spot, strike, rate, days, is_call))
    line("NumPy/SciPy safeguarded Newton (ndtr), 1 thread", newton, f"{newton / one:.1f} x the module's time")
    line("NumPy/SciPy bisection (ndtr), 1 thread", bisection, f"{bisection / one:.1f} x the module's time")
    start = time.perf_counter()
    quantlib = quantlib_loop(price, spot, strike, rate, days, is_call)
    loop = time.perf_counter() - start
    line("Python loop over QuantLib blackFormulaImpliedStdDev (1 run)", loop, f"{loop / one:.0f} x the module's time")
    print(f"  the exact method against them, 1 thread: Newton {newton / exact:.1f} x, QuantLib {loop / exact:.0f} x "
          "its time")

    # How far the others land from the search's results where the price is
    # inside the model's range: the search's own last bracket is 0.001 wide.
    newton_results = numpy_newton(price, spot, strike, rate, days, is_call)
    for name, other in (("Newton", newton_results), ("QuantLib", quantlib)):
        both = np.isfinite(other) & (module_results > 0.001) & (module_results < 499.999)
        gap = np.abs(other[both] - module_results[both])
        print(f"  {name} against tavrix on {both.sum():,} options in range: |difference| median "
              f"{np.median(gap):.2g}, 99.9th percentile {np.quantile(gap, 0.999):.2g} volatility points")
    return 0


if __name__ == "__main__":
    sys.exit(main())
