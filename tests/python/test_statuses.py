"""The status of a price: the C++ library's for prices at and around the
option's value at zero volatility (parity, deep in the money) and at 500
percent, ok only beyond the pricer's rounding noise, and the names and texts
of the statuses as tavrix-chain writes them."""

import numpy as np
import pytest

import tavrix
from conftest import FIELDS, assert_same_bits, cpp_answers

# Options deep in the money and at the money (spot, strike, rate, days,
# kind, dividend): calls and puts, rates 0 and not, small and large spots,
# with and without a dividend.
OPTIONS = [
    (5.0, 3.3, 0.0, 1.0, "call", 0.0),
    (5.0, 2.82, 0.0, 1.0, "call", 0.0),
    (263.95, 150.0, 0.34, 17.0, "call", 0.0),
    (263.95, 400.0, 0.34, 17.0, "put", 0.0),
    (0.5, 0.1, 5.0, 30.0, "call", 2.0),
    (40000.0, 90000.0, 8.0, 365.0, "put", 0.0),
    (99000.0, 1000.0, 0.0, 30.0, "call", 4.5),
    (1.0, 3.0, 0.0, 800.0, "put", 1.0),
    (100.0, 100.0, 1.0, 30.0, "call", 0.0),
    (100.0, 100.0, 1.0, 30.0, "put", 3.0),
]
# Units in the last place of the value each price lies from it.
ULPS = np.arange(-40, 41)
# Further off, in parts of the value: well beyond any rounding noise.
FAR = np.array([-1e-6, 1e-9, 1e-6])


def _ladder(end_volatility):
    """Prices around each option's value at end_volatility, with the option's
    terms, as float64 columns."""
    rows = []
    for spot, strike, rate, days, kind, dividend in OPTIONS:
        value = tavrix.price(end_volatility, spot, strike, rate, days, kind, dividend=dividend)
        prices = np.concatenate([value + ULPS * np.spacing(value), value * (1 + FAR)])
        for price in prices:
            rows.append((price, spot, strike, rate, days, kind == "put", end_volatility, dividend))
    table = np.array(rows, dtype=np.float64)
    return {field: np.ascontiguousarray(table[:, i]) for i, field in enumerate(FIELDS)}


def _statuses(options):
    return tavrix.implied_volatility(options["price"], options["spot"], options["strike"], options["rate"],
                                     options["days"], kind=options["put"] == 0, dividend=options["dividend"],
                                     return_status=True, raw=True)


@pytest.mark.parametrize("end, within, beyond", [
    (0.0, tavrix.BELOW_RANGE, tavrix.OK), (500.0, tavrix.ABOVE_RANGE, tavrix.OK)])
def test_prices_at_an_end_of_the_bracket_are_ok_only_beyond_the_noise(tmp_path, end, within, beyond):
    options = _ladder(end)
    iv, status = _statuses(options)
    cpp = cpp_answers(options, tmp_path)
    assert_same_bits(iv, cpp["batch"], options)
    assert_same_bits(status, cpp["status"], options)
    assert_same_bits(status, cpp["scalar_status"], options)
    per_option = status.reshape(len(OPTIONS), -1)
    at_value, near, far = per_option[:, 40], per_option[:, :len(ULPS)], per_option[:, len(ULPS):]
    # At the value itself, and a few units of the last place either side,
    # the price determines no volatility.
    assert (at_value == within).all() and (near[:, 35:46] == within).all()
    # Far outside the bracket the status is the end's, far inside it ok.
    outside, inside = (0, 2) if end == 0 else (2, 0)
    assert (far[:, outside] == within).all() and (far[:, inside] == beyond).all()
    # Along the ladder the status turns once, from the end's to ok.
    ordered = near if end == 0 else near[:, ::-1]
    assert (np.diff((ordered == beyond).astype(int), axis=1) >= 0).all()


# Prices at parity a check of the search found marked ok or with a status
# that contradicted the volatility: with a price that determines no
# volatility, the search's result is wherever the rounding noise steers it.
@pytest.mark.parametrize("price, spot, strike", [(1.70, 5, 3.3), (2.18, 5, 2.82)])
def test_calls_quoted_at_parity_are_below_range(price, spot, strike):
    iv, status = tavrix.implied_volatility(price, spot, strike, 0, 1, return_status=True, raw=True)
    assert status is tavrix.BELOW_RANGE
    assert iv == tavrix.implied_volatility(price, spot, strike, 0, 1, raw=True)


def test_statuses_have_tavrix_chains_names_and_texts():
    assert [(s.name, int(s), s.text, str(s), f"{s}") for s in tavrix.Status] == [
        ("OK", 0, "ok", "ok", "ok"),
        ("BELOW_RANGE", 1, "below_range", "below_range", "below_range"),
        ("ABOVE_RANGE", 2, "above_range", "above_range", "above_range")]
    assert (tavrix.OK, tavrix.BELOW_RANGE, tavrix.ABOVE_RANGE) == tuple(tavrix.Status)
    codes = np.array([[2, 0], [1, 1]], dtype=np.uint8)
    texts = tavrix.status_text(codes[:, ::-1])
    assert texts.dtype == object and texts.tolist() == [["ok", "above_range"], ["below_range", "below_range"]]
    assert tavrix.status_text(tavrix.ABOVE_RANGE) == "above_range"
    assert tavrix.status_text(np.int64(1)) == "below_range"
    assert ((codes == tavrix.OK) == np.array([[False, True], [False, False]])).all()
