"""The elementwise functions of tavrix: the volatility, the price and the
greeks as NumPy ufuncs called with the kinds read, and the texts of
volatilities and statuses."""

import enum
import typing

import numpy as np

from tavrix import _tavrix
from tavrix._arguments import _broadcast_shape, _describe, _numbers, _position, _thread_count
from tavrix._dispatch import _aligned, _apply, _check_rate_unit, _flags_of, _operand, _pandas_kind


class Status(enum.IntEnum):
    """Whether a market price determines a volatility in the search's
    bracket (0 to 500 percent a year); tavrix-chain's status column.

    OK           a volatility in the bracket gives the price
    BELOW_RANGE  the price is not above the option's value at zero
                 volatility by more than the pricer's rounding noise
    ABOVE_RANGE  the price is not below the option's value at 500 percent by
                 more than that noise, is NaN, or the pricer has no value
                 (no calendar days left with the spot at the strike)

    Arrays of statuses are uint8 arrays of these values, so they compare
    with the members: status == tavrix.OK. str() of a member is its text in
    tavrix-chain's column:

    >>> import tavrix
    >>> str(tavrix.Status.BELOW_RANGE), tavrix.Status(2).text
    ('below_range', 'above_range')
    """

    OK = 0
    BELOW_RANGE = 1
    ABOVE_RANGE = 2

    @property
    def text(self):
        """The status as tavrix-chain writes it: "ok", "below_range" or "above_range"."""
        return _tavrix.status_texts[self]

    def __str__(self):
        return self.text


OK, BELOW_RANGE, ABOVE_RANGE = Status.OK, Status.BELOW_RANGE, Status.ABOVE_RANGE
_STATUS_TEXTS = np.array([status.text for status in Status], dtype=object)


class Greeks(typing.NamedTuple):
    """The greeks of options at a volatility, each of the arguments' kind
    (a numpy.float64 for scalars, else a float64 array, Series, frame or
    lazy array as the arguments are), in tavrix-chain's units:

    delta  derivative of the value by the spot
    gamma  derivative of delta by the spot
    vega   derivative of the value by the volatility, per volatility point
           (per percent a year)
    theta  derivative of the value by the time that passes, per calendar
           day: the rate at which the value changes now, not the change
           over the next day (negative for most options held long)
    rho    derivative of the value by the rate, per rate point

    pandas.DataFrame(greeks._asdict()) makes a frame of them.
    """

    delta: typing.Any
    gamma: typing.Any
    vega: typing.Any
    theta: typing.Any
    rho: typing.Any


# The ufunc for each (method, raw, with status) of implied_volatility: NaN
# where the price determines no volatility, or the method's own result
# (raw).
_IV_UFUNCS = {
    ("calculator", False, False): _tavrix.implied_volatility_ufunc,
    ("calculator", False, True): _tavrix.implied_volatility_status_ufunc,
    ("calculator", True, False): _tavrix.search_result_ufunc,
    ("calculator", True, True): _tavrix.search_result_status_ufunc,
    ("exact", False, False): _tavrix.exact_implied_volatility_ufunc,
    ("exact", False, True): _tavrix.exact_implied_volatility_status_ufunc,
    ("exact", True, False): _tavrix.exact_search_result_ufunc,
    ("exact", True, True): _tavrix.exact_search_result_status_ufunc,
}
_PRICE_UFUNCS = {"calculator": _tavrix.price_ufunc, "exact": _tavrix.exact_price_ufunc}
_GREEKS_UFUNCS = {"calculator": _tavrix.greeks_ufunc, "exact": _tavrix.exact_greeks_ufunc}


def _method(method):
    """The method named, or a ValueError that lists the two."""
    if isinstance(method, str) and method in ("calculator", "exact"):
        return method
    raise ValueError(f'method must be "calculator" (the calculator\'s numbers, bit for bit) or "exact" '
                     f"(Black-Scholes-Merton to machine precision), not {method!r}")


def _operands(first_name, first, spot, strike, rate, days, kind, dividend, rate_unit):
    """The arguments in the ufuncs' order (kind, first, spot, strike, rate,
    days, dividend), each checked and in its own container."""
    numbers = [_operand(name, value) for name, value in
               zip((first_name, "spot", "strike", "rate", "days"), (first, spot, strike, rate, days))]
    numbers[3] = _check_rate_unit(numbers[3], rate_unit)
    operands = [_flags_of(kind), *numbers, _operand("dividend", dividend)]
    operands = _aligned(operands)
    if all(_is_plain(o) for o in operands):
        # NumPy's own message names no argument.
        _broadcast_shape((first_name, "spot", "strike", "rate", "days", "kind", "dividend"),
                         [np.asarray(o) for o in operands[1:6] + operands[:1] + operands[6:]])
    return operands


def implied_volatility(price, spot, strike, rate, days, kind="call", *, dividend=0.0, return_status=False,
                       raw=False, method="calculator", rate_unit=None, out=None, where=True, threads=None):
    """The implied volatility, in percent a year, of European options.

    price     the option's market price, in the currency of the quote
    spot      the underlying's price
    strike    the strike
    rate      the risk-free rate, in percent a year (0.34 means 0.34 %)
    days      time to expiry, in calendar days
    kind      "call", "put", "c" or "p" (any case), an array of those, or a
              boolean array that is True for a call
    dividend  the underlying's dividend yield, continuously compounded, in
              percent a year (the Black-Scholes-Merton price); 0 gives the
              calculator's Black-Scholes to the bit
    return_status  True returns (volatility, status): the status of each
              price as well, a Status for scalars, else a uint8 array of
              Status values
    raw       True gives the search's result for every input, as the
              calculator and tavrix-chain's iv column do, even where the
              status says the price determines no volatility
    method    "calculator" (the default): the calculator's search, its
              numbers bit for bit; "exact": the volatility whose exact
              Black-Scholes-Merton price the price is, to machine precision
              (docs/exact-method.md); with raw=True it gives 0 at the value
              at zero volatility, +inf at the value at infinite volatility
              and NaN beyond them
    rate_unit "percent" or "decimal" (0.0034 for 0.34 %); by default
              percent, with a RateUnitWarning when every rate is below 0.1
    out, where  as for any NumPy ufunc: arrays to write into (a tuple of
              two with return_status=True), and where to compute
    threads   threads to work on (default: every core this process may use;
              more are taken down to the cores with a RuntimeWarning)

    The arguments broadcast as NumPy broadcasts a ufunc's: pandas Series
    and frames are aligned by label and give a Series or frame, masked
    arrays keep their masks, dask and xarray arrays stay lazy. All scalars
    give a numpy.float64. Each volatility is the calculator's result, in
    percent, for the same inputs, bit for bit what tavrix-chain writes,
    where the status is OK; elsewhere, and wherever an input is NaN, it is
    NaN unless raw=True. Raises TypeError or ValueError, naming the
    argument, for text where numbers belong, an unknown kind or shapes that
    do not broadcast.
    """
    operands = _operands("price", price, spot, strike, rate, days, kind, dividend, rate_unit)
    ufunc = _IV_UFUNCS[(_method(method), _flag("raw", raw), _flag("return_status", return_status))]
    result = _apply(ufunc, operands, out, where, _thread_count(threads))
    if return_status and isinstance(result[1], np.generic):
        return result[0], Status(int(result[1]))
    return result


def price(volatility, spot, strike, rate, days, kind="call", *, dividend=0.0, method="calculator", rate_unit=None,
          out=None, where=True, threads=None):
    """The Black-Scholes value of European options at a volatility.

    volatility  the volatility, in percent a year (39.98 means 39.98 %)
    spot, strike, rate, days, kind, dividend, rate_unit, out, where, threads
                as for implied_volatility: rate and dividend in percent a
                year, days in calendar days
    method      "calculator" (the default) or "exact": the exact
                Black-Scholes-Merton value, its time value accurate even
                where it is tiny beside the price

    Returns the call's or the put's value, in the currency of the quote, of
    the arguments' kind as for implied_volatility (a numpy.float64 for
    scalars): the calculator's pricer to the bit (with a dividend the
    Black-Scholes-Merton price, the spot discounted by the yield), so that
    implied_volatility(price(v, ...), ...) searches for v exactly as the
    calculator would.
    """
    operands = _operands("volatility", volatility, spot, strike, rate, days, kind, dividend, rate_unit)
    return _apply(_PRICE_UFUNCS[_method(method)], operands, out, where, _thread_count(threads))


def greeks(volatility, spot, strike, rate, days, kind="call", *, dividend=0.0, method="calculator", rate_unit=None,
           out=None, where=True, threads=None):
    """The greeks of European options at a volatility, in closed form.

    volatility  the volatility, in percent a year; tavrix-chain --greeks
                takes the implied volatility of the row
    spot, strike, rate, days, kind, dividend, rate_unit, where, threads
                as for implied_volatility: rate and dividend in percent a
                year, days in calendar days
    out         a tuple of five arrays to write delta, gamma, vega, theta
                and rho into
    method      "calculator" (the default) or "exact": the greeks of the
                exact model, from its own normal distribution

    Returns Greeks(delta, gamma, vega, theta, rho), each of the arguments'
    kind as for implied_volatility (numpy.float64 for scalars): delta and
    gamma per unit of spot, vega per volatility point, theta the
    derivative per calendar day (not the change over one day), rho per
    rate point, bit for bit what tavrix-chain --greeks writes for an ok
    row. Where the days or the volatility are not positive and finite
    every greek is NaN: the value has no derivative there.

    >>> import tavrix
    >>> g = tavrix.greeks(39.97917175292969, 263.95, 250, 0.34, 17)
    >>> g.delta, g.vega, g.theta
    (0.749941419748985, 0.181040452412778, -0.21455836644907222)
    """
    operands = _operands("volatility", volatility, spot, strike, rate, days, kind, dividend, rate_unit)
    if out is None and all(_is_plain(o) for o in operands):
        shape = np.broadcast_shapes(*(np.shape(o) for o in operands))
        if shape:
            # One block for the five: allocated once, which is faster than
            # five, each greek a C-contiguous row of it.
            out = tuple(np.empty((5,) + shape))
    return Greeks(*_apply(_GREEKS_UFUNCS[_method(method)], operands, out, where, _thread_count(threads)))


def format_percent(volatility):
    """The calculator's text of a volatility in percent: two decimals and a
    percent sign, "39.98%".

    volatility  a volatility in percent a year, as implied_volatility gives
                it (time in calendar days), or an array of them

    Returns a str for a scalar, else an object array of str of the same
    shape (a Series of them, with its index, for a Series). The text never
    depends on the locale.
    """
    if _pandas_kind(volatility) == "series":
        return _as_series(format_percent(_operand("volatility", volatility).to_numpy()), volatility)
    values = _numbers("volatility", volatility)
    texts = _tavrix.format_percents(values)
    if values.ndim == 0:
        return texts[0]
    result = np.empty(values.shape, dtype=object)
    result.reshape(-1)[:] = texts
    return result


def status_text(status):
    """tavrix-chain's text of statuses: "ok", "below_range" or "above_range".

    status  a Status, or an array of them as implied_volatility(...,
            return_status=True) gives it (any integer dtype)

    Returns a str for a scalar, else an object array of str of the same
    shape, ready for a pandas column (a Series of them, with its index, for
    a Series).
    """
    if _pandas_kind(status) == "series":
        return _as_series(status_text(status.to_numpy()), status)
    array = np.asarray(status)
    if array.dtype.kind not in "iu":
        raise TypeError(f"status must be a Status or an array of them (any integer dtype), "
                        f"not {_describe(status, array)}")
    outside = (array < 0) | (array >= len(_STATUS_TEXTS))
    if outside.any():
        where = np.unravel_index(np.flatnonzero(outside)[0], array.shape)
        at = "" if array.ndim == 0 else f" at {_position(where)}"
        raise ValueError(f"status{at} must be 0 (OK), 1 (BELOW_RANGE) or 2 (ABOVE_RANGE), not {array[where]}")
    return _STATUS_TEXTS[array]


def _is_plain(operand):
    return type(operand) is np.ndarray or np.isscalar(operand)


def _as_series(values, like):
    import pandas as pd

    return pd.Series(values, index=like.index, name=like.name)


def _flag(name, value):
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, not {value!r}")
    return bool(value)
