"""Implied volatilities of European options, the Tavrix calculator's numbers on NumPy arrays.

Units are the calculator's everywhere: volatilities, rates and dividend
yields in percent a year (39.98 means 39.98 %), time to expiry in
calendar days (years of 365 days), prices, spots and strikes in the
currency of the quote. Every number is the one the calculator and
tavrix-chain give for the same inputs, to the bit, whatever the layout of
the arrays or the number of threads.

Functions:

    implied_volatility(price, spot, strike, rate, days, kind="call", *, dividend=0.0,
                       return_status=False, raw=False, rate_unit=None, out=None, where=True,
                       threads=None)
        the volatility, in percent, at which Black-Scholes gives the price
        (NaN where the price determines none), and with return_status=True
        whether the price determines it
    price(volatility, spot, strike, rate, days, kind="call", *, dividend=0.0, rate_unit=None,
          out=None, where=True, threads=None)
        the Black-Scholes(-Merton) value of the option at a volatility in percent
    greeks(volatility, spot, strike, rate, days, kind="call", *, dividend=0.0, rate_unit=None,
           out=None, where=True, threads=None)
        delta, gamma, vega, theta and rho at a volatility, as a Greeks tuple
    format_percent(volatility)
        the calculator's text of a volatility, "39.98%"
    status_text(status)
        tavrix-chain's text of a status, "ok", "below_range" or "above_range"
    chain(frame, *, columns=None, quote=None, greeks=False, as_of=None, ...)
        tavrix-chain's columns for a pandas frame of options (needs pandas)

The three elementwise functions are NumPy ufuncs underneath, called with
the kinds read: their arguments broadcast against each other as any
ufunc's do, numbers of any float or integer dtype, any shape and layout;
pandas Series and frames are aligned by label and give a Series or a frame
with the index, masked arrays keep their masks, pandas' nullable dtypes
read pd.NA as NaN, dask and xarray arrays stay lazy (and chunked), out=
and where= work as for any ufunc. All scalars give a numpy.float64 (a
float). kind is "call", "put", "c" or "p" in any case, an array of those
texts (or of categories of them), or a boolean array that is True for a
call. dividend is the underlying's yield, continuously compounded, in
percent a year. Work runs on `threads` threads (default: every core this
process may use, and never more: more are taken down to the cores with a
RuntimeWarning) without holding the interpreter's lock, so other Python
threads go on meanwhile. The arrays read meanwhile cannot be resized:
NumPy refuses (ValueError) while a call holds them. Lazy arrays are
computed chunk by chunk, each on the thread that computes it.

    >>> import tavrix
    >>> tavrix.implied_volatility(17.54, 263.95, 250, 0.34, 17)
    39.97917175292969
    >>> tavrix.format_percent(_)
    '39.98%'
    >>> iv, status = tavrix.implied_volatility([17.54, 3.10, 5.00], 263.95, [250, 250, 270], 2.5, 17,
    ...                                        kind=["call", "put", "put"], return_status=True)
    >>> iv
    array([38.96064758, 37.83302307,         nan])
    >>> tavrix.status_text(status)
    array(['ok', 'ok', 'below_range'], dtype=object)

No answer is NaN. The search is the calculator's: bisection over 0 to 500
percent from a first guess of 100 until the bracket is narrower than 0.001
percent. Where the price is not above the option's value at zero
volatility by more than the pricer's rounding noise (BELOW_RANGE), or not
below its value at 500 percent by more than that noise, or is NaN
(ABOVE_RANGE), no volatility in the bracket gives the price and the
volatility is NaN; so is every volatility with a NaN input. With raw=True
the result is instead the search's own for every input, as the calculator
shows it and tavrix-chain's iv column writes it: wherever the bisection
ended, which for a price below the range need not be near 0 and for a
price above it is near 500:

    >>> tavrix.implied_volatility(0.0, 263.95, 200, 0.34, 17, "put", return_status=True)
    (nan, <Status.BELOW_RANGE: 1>)
    >>> tavrix.implied_volatility(0.0, 263.95, 200, 0.34, 17, "put", raw=True)
    16.198348999023438

Two methods, method= on every function (and tavrix-chain's --method):

    method        use it for                 implied volatility
    "calculator"  the calculator's numbers,  its bisection, to about 0.001
    (default)     bit for bit; fastest       points, on its approximate normal
    "exact"       calibrating, hedging,      the true Black-Scholes-Merton
                  comparing with libraries   inverse, within a few ulps of
                                             what the price allows

On one core, about 160 ns a volatility with "calculator" and 205 ns with
"exact", in either case for a whole array at once.

The exact method's prices and greeks use its own normal distribution, a
few ulps from the true one everywhere. Its raw result (raw=True) is 0 at
the option's value at zero volatility, +inf at its value at infinite
volatility and NaN beyond them; the default is NaN wherever the status is
not OK, as for the calculator:

    >>> tavrix.implied_volatility(17.54, 263.95, 250, 0.34, 17, method="exact")
    39.97894703813691

Rates are in percent: 0.0034 is 0.0034 %, not 0.34 %. When every rate
given is below 0.1 (and not all 0), a RateUnitWarning says that these may
be decimals; rate_unit="decimal" reads 0.0034 as 0.34 % (multiplied by
100, so not always the bits the same rate in percent gives), and
rate_unit="percent" says they are percent and silences it. Negative rates
are taken as they are.
"""

from tavrix import _tavrix
from tavrix._dispatch import RateUnitWarning
from tavrix._functions import (ABOVE_RANGE, BELOW_RANGE, OK, Greeks, Status, format_percent, greeks,
                               implied_volatility, price, status_text)
# _thread_count too for tavrix._chain, which takes it from here.
from tavrix._arguments import _thread_count  # noqa: F401

__all__ = ["implied_volatility", "price", "greeks", "format_percent", "status_text", "Status", "Greeks",
           "OK", "BELOW_RANGE", "ABOVE_RANGE", "RateUnitWarning"]
__version__ = _tavrix.__version__

from tavrix._chain import chain  # noqa: E402  (after _tavrix, which it uses)
__all__ += ["chain"]
