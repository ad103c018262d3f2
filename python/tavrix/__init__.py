"""Implied volatilities of European options, the Tavrix calculator's numbers on NumPy arrays.

Units are the calculator's everywhere: volatilities, rates and dividend
yields in percent a year (39.98 means 39.98 %), time to expiry in
calendar days (years of 365 days), prices, spots and strikes in the
currency of the quote. Every number is the one the calculator and
tavrix-chain give for the same inputs, to the bit, whatever the layout of
the arrays or the number of threads.

Functions:

    implied_volatility(price, spot, strike, rate, days, kind="call", *, dividend=0.0,
                       return_status=False, threads=None)
        the volatility, in percent, at which Black-Scholes gives the price,
        and with return_status=True whether the price determines it
    price(volatility, spot, strike, rate, days, kind="call", *, dividend=0.0, threads=None)
        the Black-Scholes(-Merton) value of the option at a volatility in percent
    greeks(volatility, spot, strike, rate, days, kind="call", *, dividend=0.0, threads=None)
        delta, gamma, vega, theta and rho at a volatility, as a Greeks tuple
    format_percent(volatility)
        the calculator's text of a volatility, "39.98%"
    status_text(status)
        tavrix-chain's text of a status, "ok", "below_range" or "above_range"
    chain(frame, *, columns=None, quote=None, greeks=False, as_of=None, ...)
        tavrix-chain's columns for a pandas frame of options (needs pandas)

The arguments broadcast against each other as in a NumPy function: numbers,
sequences or arrays of any float or integer dtype, any shape and layout.
All scalars give a float, anything else a float64 array of the broadcast
shape. kind is "call", "put", "c" or "p" in any case, an array of those
texts, or a boolean array that is True for a call. dividend is the
underlying's yield, continuously compounded, in percent a year. Work runs
on `threads` threads (default: every core this process may use) without
holding the interpreter's lock, so other Python threads go on meanwhile.

    >>> import tavrix
    >>> tavrix.implied_volatility(17.54, 263.95, 250, 0.34, 17)
    39.97917175292969
    >>> tavrix.format_percent(_)
    '39.98%'
    >>> iv, status = tavrix.implied_volatility([17.54, 3.10, 5.00], 263.95, [250, 250, 270], 0.34, 17,
    ...                                        kind=["call", "put", "put"], return_status=True)
    >>> tavrix.format_percent(iv)
    array(['39.98%', '37.46%', '0.00%'], dtype=object)
    >>> status == tavrix.OK
    array([ True,  True, False])
    >>> tavrix.status_text(status)
    array(['ok', 'ok', 'below_range'], dtype=object)

The search is the calculator's: bisection over 0 to 500 percent from a first
guess of 100 until the bracket is narrower than 0.001 percent. A price that
no volatility in the bracket determines still gets a result, about 0.00 or
500.00 percent at the bracket's ends, as in the calculator; its status,
BELOW_RANGE or ABOVE_RANGE, says that this is not a volatility the price
implies.
"""

import enum
import typing

import numpy as np

from tavrix import _tavrix
# _thread_count too for tavrix._chain, which takes it from here.
from tavrix._arguments import _describe, _numbers, _option_inputs, _position, _thread_count

__all__ = ["implied_volatility", "price", "greeks", "format_percent", "status_text", "Status", "Greeks",
           "OK", "BELOW_RANGE", "ABOVE_RANGE"]
__version__ = _tavrix.__version__

from tavrix._chain import chain  # noqa: E402  (after _tavrix, which it uses)
__all__ += ["chain"]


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
    """The greeks of options at a volatility, each a float or a float64
    array of the arguments' broadcast shape, in tavrix-chain's units:

    delta  change in value per unit of spot
    gamma  change in delta per unit of spot
    vega   change in value per volatility point (from 20 to 21 percent a year)
    theta  change in value as one calendar day passes (negative for most
           options held long)
    rho    change in value per rate point (from 1 to 2 percent a year)

    pandas.DataFrame(greeks._asdict()) makes a frame of them.
    """

    delta: typing.Any
    gamma: typing.Any
    vega: typing.Any
    theta: typing.Any
    rho: typing.Any


def implied_volatility(price, spot, strike, rate, days, kind="call", *, dividend=0.0, return_status=False,
                       threads=None):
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
    threads   threads to work on (default: every core this process may use)

    The arguments broadcast as in NumPy. Returns a float when every argument
    is a scalar, else a float64 array of the broadcast shape, each element
    the calculator's result, in percent, for the same inputs: bit for bit
    what tavrix-chain writes. Where the status is not OK the result is the
    search's, not a volatility the price implies. Raises TypeError or
    ValueError, naming the argument, for text where numbers belong, an
    unknown kind or shapes that do not broadcast.
    """
    shape, inputs = _option_inputs("price", price, spot, strike, rate, days, kind, dividend)
    count = _thread_count(threads)
    out = np.empty(shape, dtype=np.float64)
    statuses = np.empty(shape, dtype=np.uint8) if return_status else None
    _tavrix.implied_volatilities(out, statuses, *inputs, count)
    if not return_status:
        return _result(out)
    return (out[()], Status(int(statuses))) if out.ndim == 0 else (out, statuses)


def price(volatility, spot, strike, rate, days, kind="call", *, dividend=0.0, threads=None):
    """The Black-Scholes value of European options at a volatility.

    volatility  the volatility, in percent a year (39.98 means 39.98 %)
    spot, strike, rate, days, kind, dividend, threads  as for
                implied_volatility: rate and dividend in percent a year,
                days in calendar days

    Returns the call's or the put's value, in the currency of the quote, as
    a float for scalar arguments, else a float64 array of the broadcast
    shape: the calculator's pricer to the bit (with a dividend the
    Black-Scholes-Merton price, the spot discounted by the yield), so that
    implied_volatility(price(v, ...), ...) searches for v exactly as the
    calculator would.
    """
    shape, inputs = _option_inputs("volatility", volatility, spot, strike, rate, days, kind, dividend)
    count = _thread_count(threads)
    out = np.empty(shape, dtype=np.float64)
    _tavrix.prices(out, *inputs, count)
    return _result(out)


def greeks(volatility, spot, strike, rate, days, kind="call", *, dividend=0.0, threads=None):
    """The greeks of European options at a volatility, in closed form.

    volatility  the volatility, in percent a year; tavrix-chain --greeks
                takes the implied volatility of the row
    spot, strike, rate, days, kind, dividend, threads  as for
                implied_volatility: rate and dividend in percent a year,
                days in calendar days

    Returns Greeks(delta, gamma, vega, theta, rho), floats for scalar
    arguments, else float64 arrays of the broadcast shape: delta and gamma
    per unit of spot, vega per volatility point, theta per calendar day,
    rho per rate point, bit for bit what tavrix-chain --greeks writes for an
    ok row. Where the days or the volatility are not positive and finite
    every greek is NaN: the value has no derivative there.

    >>> import tavrix
    >>> g = tavrix.greeks(39.97917175292969, 263.95, 250, 0.34, 17)
    >>> g.delta, g.vega, g.theta
    (0.749941419748985, 0.181040452412778, -0.21455836644907222)
    """
    shape, inputs = _option_inputs("volatility", volatility, spot, strike, rate, days, kind, dividend)
    count = _thread_count(threads)
    out = np.empty((5,) + shape, dtype=np.float64)
    _tavrix.greeks(out, *inputs, count)
    return Greeks(*(float(g) for g in out)) if not shape else Greeks(*out)


def format_percent(volatility):
    """The calculator's text of a volatility in percent: two decimals and a
    percent sign, "39.98%".

    volatility  a volatility in percent a year, as implied_volatility gives
                it (time in calendar days), or an array of them

    Returns a str for a scalar, else an object array of str of the same
    shape. The text never depends on the locale.
    """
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
    shape, ready for a pandas column.
    """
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


def _result(out):
    return out[()] if out.ndim == 0 else out
