"""Shared by the Python module's tests: generated options with the C++
library's answers for them, and a bit-for-bit comparison of float64 arrays."""

import os
import subprocess
import threading
import time

import numpy as np
import pytest

import tavrix

# Columns of the options the C++ side reads, in its order.
FIELDS = ("price", "spot", "strike", "rate", "days", "put", "volatility", "dividend")
GREEKS = ("delta", "gamma", "vega", "theta", "rho")

# Volatilities the search prices at in its first four steps: an option priced
# at one of them ties with the model price at that step.
FIRST_GUESSES = (100.0, 50.0, 300.0, 25.0, 75.0, 200.0, 400.0,
                 12.5, 37.5, 62.5, 87.5, 150.0, 250.0, 350.0, 450.0)

INF = float("inf")
NAN = float("nan")
# Values each input is replaced with, one at a time, in otherwise ordinary rows.
SPECIAL_VALUES = {
    "price": (0.0, -0.0, -1.0, 1e-300, 5e-324, 1e300, INF, -INF, NAN),
    "spot": (0.0, 1e-300, 1e300, INF, NAN),
    "strike": (0.0, 1e-300, 1e300, INF, NAN),
    "rate": (0.0, 100.0, -1.0, INF, NAN),
    "days": (0.0, -0.0, -1.0, 1e-9, 5000.0, INF, NAN),
    "volatility": (0.0, -0.0, -5.0, 1e-300, 500.0, 1e6, INF, NAN),
    "dividend": (0.0, -0.0, -2.0, 1e-300, 100.0, INF, NAN),
}


def generated_options(count=20000, seed=17):
    """Options as a dict of float64 columns (FIELDS): ordinary quotes, prices
    rounded to cents, ties with the model price, prices below the option's
    value at zero volatility and above the spot, dividends of 0 and not,
    and each input replaced in turn by zeros, infinities, NaN, negative and
    huge values."""
    rng = np.random.default_rng(seed)
    spot = rng.uniform(1.0, 2000.0, count)
    columns = {
        "spot": spot,
        "strike": spot * rng.uniform(0.5, 2.0, count),
        "rate": rng.uniform(0.0, 15.0, count),
        "days": np.where(rng.random(count) < 0.5, rng.integers(1, 1500, count), rng.uniform(0.01, 3000.0, count)),
        "put": (rng.random(count) < 0.5).astype(np.float64),
        "volatility": rng.uniform(0.5, 300.0, count),
        "dividend": np.where(rng.random(count) < 0.4, 0.0, rng.uniform(0.0, 12.0, count)),
    }
    ties = rng.random(count) < 0.25
    columns["volatility"][ties] = rng.choice(FIRST_GUESSES, ties.sum())
    model = tavrix.price(columns["volatility"], spot, columns["strike"], columns["rate"], columns["days"],
                         kind=columns["put"] == 0, dividend=columns["dividend"])
    price = model.copy()
    cents = rng.random(count) < 0.3
    price[cents] = np.round(model[cents], 2)
    price[ties] = model[ties]
    intrinsic = np.maximum(spot - columns["strike"], 0.0)
    below = rng.random(count) < 0.05
    price[below] = intrinsic[below] * rng.uniform(0.0, 1.0, below.sum())
    above = rng.random(count) < 0.05
    price[above] = spot[above] * rng.uniform(1.0, 3.0, above.sum())
    # At the value at zero volatility (parity for options deep in the money)
    # and a few units in the last place either side: where the status turns.
    parity = rng.random(count) < 0.05
    floor = tavrix.price(0.0, spot[parity], columns["strike"][parity], columns["rate"][parity],
                         columns["days"][parity], kind=columns["put"][parity] == 0,
                         dividend=columns["dividend"][parity])
    steps = rng.integers(-3, 4, parity.sum())
    price[parity] = floor + steps * np.spacing(floor)
    columns["price"] = price

    # Each special value replaces one input of a block of ordinary rows.
    rows = [np.column_stack([columns[f] for f in FIELDS])]
    block = rows[0][:40]
    for field, values in SPECIAL_VALUES.items():
        for value in values:
            changed = block.copy()
            changed[:, FIELDS.index(field)] = value
            rows.append(changed)
    # Spot at the strike with no time left: no price at all.
    at_expiry = block.copy()
    at_expiry[:, FIELDS.index("strike")] = at_expiry[:, FIELDS.index("spot")]
    at_expiry[:, FIELDS.index("days")] = 0.0
    rows.append(at_expiry)
    table = np.concatenate(rows)
    return {field: np.ascontiguousarray(table[:, i]) for i, field in enumerate(FIELDS)}


def cpp_answers(options, scratch):
    """The C++ library's answers for the options, a dict of arrays: the batch
    search's volatilities ("batch") and the scalar search's ("scalar"), the
    call and put prices at each row's volatility ("call", "put"), the
    status of each row's price from the batch ("status") and one at a time
    ("scalar_status"), as uint8, and the greeks at each row's volatility
    from the batch (GREEKS) and one at a time ("scalar_delta" ...)."""
    oracle = os.environ.get("TAVRIX_SEARCH_ORACLE")
    if not oracle:
        pytest.fail("TAVRIX_SEARCH_ORACLE must name the search_oracle program of the build")
    inputs, outputs = scratch / "options.f64", scratch / "answers.f64"
    np.column_stack([options[f] for f in FIELDS]).astype(np.float64).tofile(inputs)
    subprocess.run([oracle, str(inputs), str(outputs)], check=True)
    names = ("batch", "scalar", "call", "put", "status", "scalar_status") + GREEKS + \
        tuple("scalar_" + name for name in GREEKS)
    answers = np.fromfile(outputs, dtype=np.float64).reshape(-1, len(names))
    result = {name: np.ascontiguousarray(answers[:, i]) for i, name in enumerate(names)}
    for name in ("status", "scalar_status"):
        result[name] = result[name].astype(np.uint8)
    return result


def assert_same_bits(got, want, options=None):
    """got and want hold the same doubles, bit for bit (NaN and -0.0 too), or
    the same statuses."""
    if want.dtype == np.uint8:
        assert got.dtype == np.uint8 and got.shape == want.shape
        differ = np.flatnonzero(got.reshape(-1) != want.reshape(-1))
    else:
        got = np.asarray(got, dtype=np.float64)
        assert got.shape == want.shape
        differ = np.flatnonzero(got.reshape(-1).view(np.uint64) != want.reshape(-1).view(np.uint64))
    if differ.size:
        first = differ[0]
        row = "" if options is None else " for " + ", ".join(f"{f} {options[f][first]!r}" for f in FIELDS)
        pytest.fail(f"{differ.size} of {want.size} differ; the first at {first}{row}: "
                    f"got {got.reshape(-1)[first]!r}, expected {want.reshape(-1)[first]!r}")


@pytest.fixture(scope="session")
def options_and_answers(tmp_path_factory):
    options = generated_options()
    return options, cpp_answers(options, tmp_path_factory.mktemp("oracle"))


# The sanitizer build runs the module's C++ some fifteen to twenty times
# slower: a tenth of the rows still makes a call long enough to show a held
# lock (0.4 s and more here, against the tests' 0.1 s at the least).
LONG_CALL_ROWS_DIVISOR = 10 if os.environ.get("TAVRIX_SANITIZED") else 1


def run_beside_a_busy_thread(call):
    """Runs call() on a thread of its own while this one counts how often it
    gets to run, and returns (call's result, its duration, the steps this
    thread made, the longest pause between two of them). A call that held
    the interpreter's lock throughout would pause this thread for about its
    whole duration."""
    finished = threading.Event()
    outcome = {}

    def work():
        begin = time.perf_counter()
        outcome["result"] = call()
        outcome["duration"] = time.perf_counter() - begin
        finished.set()

    steps, longest, last = 0, 0.0, time.perf_counter()
    worker = threading.Thread(target=work)
    worker.start()
    while True:
        done = finished.is_set()
        now = time.perf_counter()
        longest = max(longest, now - last)
        last = now
        if done:
            break
        steps += 1
    worker.join()
    return outcome["result"], outcome["duration"], steps, longest
