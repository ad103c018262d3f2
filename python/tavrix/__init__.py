"""Implied volatilities of European options, the Tavrix calculator's numbers on NumPy arrays.

Units are the calculator's everywhere: volatilities and rates in percent a
year (39.98 means 39.98 %), time to expiry in calendar days (years of 365
days), prices, spots and strikes in the currency of the quote. Every number
is the one the calculator and tavrix-chain give for the same inputs, to the
bit, whatever the layout of the arrays or the number of threads.

Functions:

    implied_volatility(price, spot, strike, rate, days, kind="call", *, threads=None)
        the volatility, in percent, at which Black-Scholes gives the price
    price(volatility, spot, strike, rate, days, kind="call", *, threads=None)
        the Black-Scholes value of the option at a volatility in percent
    format_percent(volatility)
        the calculator's text of a volatility, "39.98%"
    chain(frame, *, columns=None, quote=None, greeks=False, as_of=None, ...)
        tavrix-chain's columns for a pandas frame of options (needs pandas)

The arguments broadcast against each other as in a NumPy function: numbers,
sequences or arrays of any float or integer dtype, any shape and layout.
All scalars give a float, anything else a float64 array of the broadcast
shape. kind is "call", "put", "c" or "p" in any case, an array of those
texts, or a boolean array that is True for a call. Work runs on `threads`
threads (default: every core this process may use) without holding the
interpreter's lock, so other Python threads go on meanwhile.

    >>> import tavrix
    >>> tavrix.implied_volatility(17.54, 263.95, 250, 0.34, 17)
    39.97917175292969
    >>> tavrix.format_percent(_)
    '39.98%'
    >>> tavrix.implied_volatility([17.54, 3.10], 263.95, 250, 0.34, 17, kind=["call", "put"])
    array([39.97917175, 37.45765686])

The search is the calculator's: bisection over 0 to 500 percent from a first
guess of 100 until the bracket is narrower than 0.001 percent. A price that
no volatility in the bracket reaches gives a result at that end, about 0.00
or 500.00 percent, as in the calculator.
"""

import operator
import os

import numpy as np

from tavrix import _tavrix

__all__ = ["implied_volatility", "price", "format_percent"]
__version__ = _tavrix.__version__

from tavrix._chain import chain  # noqa: E402  (after _tavrix, which it uses)
__all__ += ["chain"]


def implied_volatility(price, spot, strike, rate, days, kind="call", *, threads=None):
    """The implied volatility, in percent a year, of European options.

    price   the option's market price, in the currency of the quote
    spot    the underlying's price
    strike  the strike
    rate    the risk-free rate, in percent a year (0.34 means 0.34 %)
    days    time to expiry, in calendar days
    kind    "call", "put", "c" or "p" (any case), an array of those, or a
            boolean array that is True for a call
    threads threads to work on (default: every core this process may use)

    The arguments broadcast as in NumPy. Returns a float when every argument
    is a scalar, else a float64 array of the broadcast shape, each element
    the calculator's result, in percent, for the same inputs: bit for bit
    what tavrix-chain writes. Raises TypeError or ValueError, naming the
    argument, for text where numbers belong, an unknown kind or shapes that
    do not broadcast.
    """
    return _elementwise(_tavrix.implied_volatilities, "price",
                        price, spot, strike, rate, days, kind, threads)


def price(volatility, spot, strike, rate, days, kind="call", *, threads=None):
    """The Black-Scholes value of European options at a volatility.

    volatility  the volatility, in percent a year (39.98 means 39.98 %)
    spot, strike, rate, days, kind, threads  as for implied_volatility:
                rate in percent a year, days in calendar days

    Returns the call's or the put's value, in the currency of the quote, as
    a float for scalar arguments, else a float64 array of the broadcast
    shape: the calculator's pricer to the bit, so that
    implied_volatility(price(v, ...), ...) searches for v exactly as the
    calculator would.
    """
    return _elementwise(_tavrix.prices, "volatility",
                        volatility, spot, strike, rate, days, kind, threads)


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


def _elementwise(function, first_name, first, spot, strike, rate, days, kind, threads):
    names = (first_name, "spot", "strike", "rate", "days")
    numbers = [_numbers(name, value) for name, value in zip(names, (first, spot, strike, rate, days))]
    is_call = _is_call(kind)
    count = _thread_count(threads)
    shape = _broadcast_shape(names + ("kind",), numbers + [is_call])
    inputs = np.broadcast_arrays(*numbers, is_call)
    out = np.empty(shape, dtype=np.float64)
    function(out, inputs[5], *inputs[:5], count)
    return out[()] if out.ndim == 0 else out


def _numbers(name, value):
    """value as a float64 array, if it holds numbers of a float or integer dtype."""
    try:
        array = np.asarray(value)
    except ValueError as error:
        raise ValueError(f"{name} is not an array of numbers: {error}") from None
    if array.dtype.kind not in "iuf":
        raise TypeError(f"{name} must be a number or an array of numbers (any float or integer dtype), "
                        f"not {_describe(value, array)}")
    return array.astype(np.float64, copy=False)


def _is_call(kind):
    """kind as a boolean array, True for a call."""
    if isinstance(kind, str):
        flags, bad, _ = _tavrix.read_kinds(np.array([kind], dtype=object))
        if bad < 0:
            return flags[0]
        raise ValueError(f"kind must be 'call', 'put', 'c' or 'p' (any case), not {kind!r}")
    try:
        array = np.asarray(kind)
    except ValueError as error:
        raise ValueError(f"kind is not an array of kinds: {error}") from None
    if array.dtype.kind == "b":
        return array
    if array.dtype.kind not in "USO":
        raise TypeError("kind must be 'call', 'put', 'c' or 'p', an array of them or a boolean array "
                        f"(True for a call), not {_describe(kind, array)}")
    flags, bad, text = _tavrix.read_kinds(array)
    if bad < 0:
        return flags
    where = np.unravel_index(bad, array.shape)
    item = array[where]
    if not text:
        raise TypeError(f"kind at {_position(where)} must be text, not {type(item).__name__} {item!r}")
    shown = item.decode("utf-8", "backslashreplace") if isinstance(item, bytes) else str(item)
    raise ValueError(f"kind at {_position(where)} must be 'call', 'put', 'c' or 'p' (any case), not {shown!r}")


def _thread_count(threads):
    if threads is None:
        return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 1)
    if isinstance(threads, (bool, np.bool_)):
        raise TypeError(f"threads must be a whole number or None, not {threads!r}")
    try:
        count = operator.index(threads)
    except TypeError:
        raise TypeError(f"threads must be a whole number or None, not {type(threads).__name__}") from None
    if count < 1:
        raise ValueError(f"threads must be at least 1, not {count}")
    return min(count, 1 << 16)


def _broadcast_shape(names, arrays):
    try:
        return np.broadcast_shapes(*(a.shape for a in arrays))
    except ValueError:
        pass
    # Name the first argument that does not fit the ones before it.
    shape, fitted = (), []
    for name, array in zip(names, arrays):
        try:
            shape = np.broadcast_shapes(shape, array.shape)
        except ValueError:
            raise ValueError(f"{name} of shape {array.shape} does not broadcast with the shape {shape} "
                             f"of {', '.join(fitted)}") from None
        if array.ndim:
            fitted.append(name)
    raise AssertionError("the shapes broadcast one by one but not together")


def _describe(value, array):
    if array.ndim == 0 and not isinstance(value, np.ndarray):
        return type(value).__name__
    return f"an array of dtype {array.dtype}"


def _position(where):
    return int(where[0]) if len(where) == 1 else tuple(int(i) for i in where)
