"""The module lets go of the interpreter while it works, so other Python
threads run meanwhile, and many calls leave the process's memory where it
was."""

import os
import time

import numpy as np
import pytest

import tavrix
from conftest import LONG_CALL_ROWS_DIVISOR, run_beside_a_busy_thread


def _options(count, seed=3):
    rng = np.random.default_rng(seed)
    spot = rng.uniform(50, 150, count)
    return (spot * rng.uniform(0.01, 0.3, count), spot, spot * rng.uniform(0.7, 1.3, count),
            rng.uniform(0, 8, count), rng.uniform(1, 800, count))


def test_other_python_threads_run_during_a_long_call():
    inputs = _options(1_500_000 // LONG_CALL_ROWS_DIVISOR)
    # Held through the search, the interpreter's lock would stop this thread
    # for the whole of it: the longest pause would be about the call's time.
    _, duration, steps, longest = run_beside_a_busy_thread(
        lambda: tavrix.implied_volatility(*inputs, threads=1))
    assert duration > 0.1, "the call must be long enough to show a pause"
    assert steps > 1000 and longest < duration / 4, (steps, longest, duration)


def _resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


@pytest.mark.skipif(bool(os.environ.get("TAVRIX_SANITIZED")),
                    reason="AddressSanitizer holds freed memory back, so resident memory shows no leak")
def test_memory_stays_flat_over_many_calls():
    inputs = _options(20_000)
    kinds = np.where(np.arange(20_000) % 2 == 0, "call", "put").astype(object)

    def calls():
        volatility, status = tavrix.implied_volatility(*inputs, kind=kinds, dividend=1.5, return_status=True)
        tavrix.price(volatility, *inputs[1:], kind=kinds, threads=2)
        tavrix.greeks(volatility, *inputs[1:], kind=kinds, dividend=1.5)
        tavrix.status_text(status[:2000])
        tavrix.format_percent(volatility[:2000])
        try:
            tavrix.implied_volatility(*inputs, kind=np.array(["call", "x"] * 10_000))
        except ValueError:
            pass

    for _ in range(20):
        calls()
    before = _resident_bytes()
    for _ in range(400):
        calls()
    grown = _resident_bytes() - before
    # A leak of one input, result or greeks array a call would be 64 MB
    # over these calls, of the statuses or the texts 8 MB and more;
    # allocator noise is far below the bound.
    assert grown < 6 * 2**20, f"resident memory grew by {grown / 2**20:.1f} MiB"
