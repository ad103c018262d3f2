"""The module's numbers are the C++ library's, bit for bit, on generated
options with and without dividends: volatilities, prices, statuses and
greeks, whatever the layout of the arrays and the number of threads."""

import numpy as np
import pytest

import tavrix
from conftest import GREEKS, assert_same_bits

TERMS = ("spot", "strike", "rate", "days")


def _solve(options, **keywords):
    return tavrix.implied_volatility(options["price"], *(options[f] for f in TERMS), kind=options["put"] == 0,
                                     dividend=options["dividend"], raw=True, **keywords)


def test_implied_volatility_is_the_cpp_search_to_the_bit(options_and_answers):
    options, cpp = options_and_answers
    # The batch and the scalar search agree; the module must give both.
    assert_same_bits(cpp["batch"], cpp["scalar"], options)
    assert_same_bits(_solve(options), cpp["batch"], options)


def test_statuses_are_the_cpp_statuses(options_and_answers):
    options, cpp = options_and_answers
    assert_same_bits(cpp["status"], cpp["scalar_status"], options)
    volatility, status = _solve(options, return_status=True)
    assert_same_bits(volatility, cpp["batch"], options)
    assert_same_bits(status, cpp["status"], options)
    # The generated options reach every status.
    assert set(np.unique(status)) == {tavrix.OK, tavrix.BELOW_RANGE, tavrix.ABOVE_RANGE}


def test_price_is_the_cpp_pricer_to_the_bit(options_and_answers):
    options, cpp = options_and_answers
    arguments = [options["volatility"]] + [options[f] for f in TERMS]
    for kind in ("call", "put"):
        assert_same_bits(tavrix.price(*arguments, kind=kind, dividend=options["dividend"]), cpp[kind], options)


def test_greeks_are_the_cpp_greeks_to_the_bit(options_and_answers):
    options, cpp = options_and_answers
    got = tavrix.greeks(options["volatility"], *(options[f] for f in TERMS), kind=options["put"] == 0,
                        dividend=options["dividend"])
    assert isinstance(got, tavrix.Greeks) and got._fields == GREEKS
    for name in GREEKS:
        assert_same_bits(cpp[name], cpp["scalar_" + name], options)
        assert_same_bits(getattr(got, name), cpp[name], options)
        assert getattr(got, name).flags.c_contiguous


def test_no_dividend_is_a_dividend_of_zero(options_and_answers):
    # Rows without a dividend are the calculator's own Black-Scholes: the
    # default argument, 0 and -0 give the same bits.
    options, _ = options_and_answers
    plain = {f: a[options["dividend"] == 0] for f, a in options.items()}
    arguments = [plain["price"]] + [plain[f] for f in TERMS]
    default = tavrix.implied_volatility(*arguments, kind=plain["put"] == 0, return_status=True, raw=True)
    for zero in (0, -0.0, np.zeros(1, dtype=np.int8)):
        given = tavrix.implied_volatility(*arguments, kind=plain["put"] == 0, dividend=zero, return_status=True,
                                     raw=True)
        for got, want in zip(given, default):
            assert_same_bits(got, want, plain)


def _reversed(a):
    return a[::-1].copy()[::-1]


def _every_other(a):
    spread = np.empty(2 * a.size, dtype=a.dtype)
    spread[::2] = a
    return spread[::2]


def _fortran_columns(a):
    # Two columns of a Fortran-ordered array, read back row by row.
    return np.asfortranarray(a.reshape(-1, 2))


# (name, how each input array is laid out, threads): every case must give the
# same doubles as the C++ library for the same elements.
LAYOUTS = [
    ("contiguous, one thread", lambda a: a, 1),
    ("contiguous, three threads", lambda a: a, 3),
    ("contiguous, more threads than blocks", lambda a: a, 4096),
    ("reversed views", _reversed, None),
    ("every other element of a longer array", _every_other, 2),
    ("a Fortran-ordered 2-D array", _fortran_columns, None),
]


@pytest.mark.parametrize("name, layout, threads", LAYOUTS, ids=[case[0] for case in LAYOUTS])
def test_layout_and_thread_count_change_no_bit(options_and_answers, name, layout, threads):
    options, cpp = options_and_answers
    count = options["price"].size // 2 * 2
    terms = [layout(options[f][:count]) for f in TERMS]
    kinds = layout(np.where(options["put"][:count] == 0, "call", "put"))
    dividend = layout(options["dividend"][:count])
    got, status = tavrix.implied_volatility(layout(options["price"][:count]), *terms, kind=kinds,
                                            dividend=dividend, return_status=True, raw=True, threads=threads)
    assert got.shape == status.shape == terms[0].shape
    assert_same_bits(got.reshape(-1), cpp["batch"][:count], options)
    assert_same_bits(status.reshape(-1), cpp["status"][:count], options)
    greeks = tavrix.greeks(layout(options["volatility"][:count]), *terms, kind=kinds, dividend=dividend,
                           threads=threads)
    for name in GREEKS:
        assert_same_bits(getattr(greeks, name).reshape(-1), cpp[name][:count], options)
