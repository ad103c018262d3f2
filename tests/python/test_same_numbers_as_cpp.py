"""The module's numbers are the C++ library's, bit for bit, on generated
options, whatever the layout of the arrays and the number of threads."""

import numpy as np
import pytest

import tavrix
from conftest import assert_same_bits


def test_implied_volatility_is_the_cpp_search_to_the_bit(options_and_answers):
    options, cpp = options_and_answers
    # The batch and the scalar search agree; the module must give both.
    assert_same_bits(cpp["batch"], cpp["scalar"], options)
    got = tavrix.implied_volatility(options["price"], options["spot"], options["strike"], options["rate"],
                                    options["days"], kind=options["put"] == 0)
    assert_same_bits(got, cpp["batch"], options)


def test_price_is_the_cpp_pricer_to_the_bit(options_and_answers):
    options, cpp = options_and_answers
    arguments = (options["volatility"], options["spot"], options["strike"], options["rate"], options["days"])
    assert_same_bits(tavrix.price(*arguments, kind="call"), cpp["call"], options)
    assert_same_bits(tavrix.price(*arguments, kind="put"), cpp["put"], options)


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
    inputs = [layout(options[f][:count]) for f in ("price", "spot", "strike", "rate", "days")]
    kinds = layout(np.where(options["put"][:count] == 0, "call", "put"))
    got = tavrix.implied_volatility(*inputs, kind=kinds, threads=threads)
    assert got.shape == inputs[0].shape
    assert_same_bits(got.reshape(-1), cpp["batch"][:count], options)
