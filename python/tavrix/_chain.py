"""tavrix.chain: a pandas frame of options through tavrix-chain's own rules,
in C++ (tavrix._tavrix.ChainPlan and solve_chain); this side only hands the
columns over and builds the new frame."""

import datetime
import numbers
import re
import warnings

import numpy as np

from tavrix import _tavrix
from tavrix._dispatch import _DECIMAL_LOOKING, RateUnitWarning, _pins

# The arguments that give a value for every row, and the field each is.
_SHARED = ("type", "price", "spot", "strike", "rate", "dividend", "days", "expiry", "as_of")


def chain(frame, *, columns=None, quote=None, greeks=False, type=None, price=None, spot=None, strike=None,
          rate=None, dividend=None, days=None, expiry=None, as_of=None, date_order=None, suffix=None,
          method="calculator", threads=None):
    """tavrix-chain's columns for the options of a pandas DataFrame: a new
    frame holding the frame's columns, index and values, then exactly the
    columns tavrix-chain adds to the same table, with the same values.

    frame     a pandas DataFrame, one option a row. Its columns are found by
              name, in any case, as tavrix-chain finds a file's: type
              ("call", "put", "c" or "p"), price, bid, ask, spot, strike,
              rate (percent a year), dividend (the yield, percent a year,
              continuously compounded), days (calendar days to expiry), or
              instead expiry (a date) with an as-of date, and symbol (such
              as "BRNX270115C00250000", which gives type, strike and expiry
              where no column does). Numeric columns of any dtype are read
              as numbers (a bad one named in its row's status as to_csv
              would write it, 5001 or 5001.0), text and other objects as
              tavrix-chain reads a field ("9.8O" is that row's error), dates
              and datetime64 columns as their day; NaN, None and NaT are
              empty fields.
    columns   {field: column name} for columns of other names, as
              {"type": "Call/Put", "price": "Last"} (tavrix-chain's
              --column); a name matches exactly or, when no column has it
              exactly, in any case
    quote     the quotes to solve: "bid,mid,ask" or ["bid", "mid", "ask"],
              of "price", "bid", "ask" and "mid" ((bid + ask) / 2); by
              default price where there is a price column or argument, else
              mid where there are bid and ask columns
    greeks    True adds delta and gamma (per unit of spot), vega (per
              volatility point), theta (per calendar day) and rho (per rate
              point) for each quote
    type, price, spot, strike, rate, dividend, days, expiry, as_of
              a value every row shares, instead of a column: numbers in
              the units above (rate and dividend in percent a year, days in
              calendar days), dates as "2027-01-15" or datetime.date
    date_order
              "mdy" (month/day/year, 01/15/2027, as US exports write
              dates) or "dmy" (day/month/year, 15.01.2027): the order of
              every date of the call, in columns or arguments, that has the
              day and the month in digits before the year (tavrix-chain's
              --date-order); by default such dates are the rows' errors,
              as their order differs from country to country
    suffix    text appended to the name of every added column (iv_tavrix
              with suffix="_tavrix"); without it a frame that already has a
              column of an added name is refused with ValueError
    method    "calculator" (the default): the calculator's numbers, as
              tavrix-chain writes them; "exact": the exact
              Black-Scholes-Merton inverse and greeks, as tavrix-chain
              --method exact writes them
    threads   threads to work on (default: every core this process may use)

    The added columns: for each quote iv (float64, the volatility in percent
    a year; NaN where tavrix-chain writes nothing), iv_text (str, the
    calculator's text, "39.98%"; "" for an error) and status (str: "ok",
    "below_range", "above_range", or "error: " and why the row could not be
    read), then with greeks=True the five greeks (float64, NaN unless the
    status is ok); with several quotes each name ends in the quote's, as
    iv_bid. For below_range and above_range, iv is the calculator's number
    for the row, not a volatility the market implies.

    A bad row is never an exception: its status says why. A frame or
    arguments that leave nothing to compute (a missing column, a field both
    a column and an argument, an unknown field in columns) raise ValueError
    naming the keyword arguments and the frame's columns; an argument of
    the wrong type TypeError. A boolean type column is True for a call;
    categories are read as their values; float32 and float16 columns as
    the shortest decimal text of each value (44.13, what to_csv writes),
    integers beyond 2**53 as their digits. The rows' rules are
    tavrix-chain's but for the rate: -100 to 100 percent a year here, as
    negative rates are real and the array functions take them, where
    tavrix-chain keeps the calculator's 0 to 100. Dividends 0 to 100, days
    0 to 5000, spot and strike 0 to 100000.
    Rates that are all below 0.1 in size (and not all 0) are likely
    decimals where percent belong: a RateUnitWarning says so, and the rows
    are read as given.

    The iv column is the calculator's number for every row that could be
    read (as tavrix-chain writes it), its status saying whether the price
    determines it; implied_volatility gives NaN where it does not unless
    raw=True.

    Written with to_csv(index=False), the result of a frame read with
    pandas.read_csv(path, dtype=str, keep_default_na=False) holds the bytes
    tavrix-chain writes for that file, as long as the file is quoted only
    where it must be, ends its lines in LF and has no byte-order mark.
    """
    import pandas as pd

    from tavrix import _thread_count
    from tavrix._functions import _method

    if not isinstance(frame, pd.DataFrame):
        raise TypeError(f"frame must be a pandas DataFrame, not {frame.__class__.__name__}")
    given = dict(type=type, price=price, spot=spot, strike=strike, rate=rate, dividend=dividend, days=days,
                 expiry=expiry, as_of=as_of)
    shared = {name: _shared_text(name, value) for name, value in given.items() if value is not None}
    if suffix is not None and not isinstance(suffix, str):
        raise TypeError(f"suffix must be text, not {suffix.__class__.__name__}")
    try:
        plan = _tavrix.ChainPlan([str(name) for name in frame.columns], shared, _mappings(columns),
                                 _quotes(quote), _flag("greeks", greeks), _date_order(date_order),
                                 _method(method) == "exact")
    except ValueError as error:
        raise ValueError(_in_python_terms(str(error))) from None
    names = [name + (suffix or "") for name in plan.added]
    taken = [name for name in names if name in set(map(str, frame.columns))]
    if taken:
        raise ValueError(f"the frame already has a column {taken[0]!r}, a name tavrix.chain adds "
                         f"({', '.join(names)}): rename or drop it, or give suffix= to name the added columns "
                         f"{names[0]}_tavrix and so on with suffix='_tavrix'")
    _warn_of_decimal_rates(frame, plan, rate, pd)
    count = _thread_count(threads)
    inputs = [_column(frame.iloc[:, position], pd, position == plan.type_position) for position in plan.needed]
    arrays = [values for values, _ in inputs]
    # Pinned while the threads read them (see tavrix._dispatch._pins).
    pins = _pins(arrays)
    added = _tavrix.solve_chain(plan, arrays, [whole for _, whole in inputs], len(frame), count)
    del pins
    result = frame.copy()
    for name, values in zip(names, added):
        result.insert(len(result.columns), name, values, allow_duplicates=True)
    return result


def _warn_of_decimal_rates(frame, plan, rate, pd):
    """The array functions' warning, for a frame: rates that are all below
    0.1 in size (and not all 0) are likely decimals where percent belong,
    and would give plausible volatilities with status ok."""
    if plan.rate_position >= 0:
        column = frame.iloc[:, plan.rate_position]
        try:
            # Most frames are in percent, and their first rate says so: the
            # whole column (text, often) is read only when it does not.
            head = _finite_numbers(column.iloc[:64], pd)
            if head.size and abs(head[0]) >= _DECIMAL_LOOKING:
                return
            values = _finite_numbers(column, pd)
        except (TypeError, ValueError):
            return  # a column of no numbers: its rows' statuses say why
        column = str(frame.columns[plan.rate_position])
    else:
        try:
            values = np.array([float(rate)])
        except (TypeError, ValueError):
            return
        column = None
    values = values[np.isfinite(values)]
    if values.size and 0 < np.abs(values).max() < _DECIMAL_LOOKING:
        first = float(values[0])
        given = (f"rate={first!r} is below 0.1" if column is None else
                 f"every rate of the column {column!r} is below 0.1 (the first is {first!r})")
        warnings.warn(f"{given}: tavrix.chain takes rates in "
                      "percent a year, 0.34 for 0.34 %; multiply decimals by 100, or silence this with "
                      "warnings.simplefilter(\"ignore\", tavrix.RateUnitWarning) if they are percent",
                      RateUnitWarning, stacklevel=3)


def _finite_numbers(column, pd):
    values = pd.to_numeric(column, errors="coerce").to_numpy(dtype=np.float64, na_value=np.nan)
    return values[np.isfinite(values)]


def _in_python_terms(message):
    """tavrix-chain's message about its options in the words of chain's
    keyword arguments: --column price=Last is columns={'price': 'Last'},
    --as-of DATE is as_of=, --rate 120 is rate=120."""
    message = re.sub(r'--column "(\w+)=([^"]*)"', r"columns={'\1': '\2'}", message)
    message = message.replace("the header has", "the frame has").replace("as the header has it", "as the frame has it")
    message = re.sub(r"--column (\w+)=HEADER", r"columns={'\1': 'COLUMN'}", message)
    message = re.sub(r"--column (\w+)=(\S+?)([,;:)]?(?:\s|$))", r"columns={'\1': '\2'}\3", message)
    message = message.replace("--as-of DATE", "as_of=").replace("--date-order", "date_order=")
    message = re.sub(r"--([a-z][a-z-]*) (?=[-+\d'\"])", lambda m: m.group(1).replace("-", "_") + "=", message)
    return re.sub(r"--([a-z][a-z-]*)", lambda m: m.group(1).replace("-", "_") + "=", message)


def _shared_text(name, value):
    """An argument's value as the text tavrix-chain would be given."""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be a number or text, not {value!r}")
    if name in ("expiry", "as_of"):
        if isinstance(value, datetime.datetime):
            return value.date().isoformat()
        if isinstance(value, datetime.date):
            return value.isoformat()
        if isinstance(value, np.datetime64):
            return str(value.astype("datetime64[D]"))
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))
    raise TypeError(f"{name} must be a number{', a date' if name in ('expiry', 'as_of') else ''} or text, "
                    f"not {value.__class__.__name__}")


def _mappings(columns):
    if columns is None:
        return []
    if not hasattr(columns, "items"):
        raise TypeError(f"columns must be a dict of field to column name, not {columns.__class__.__name__}")
    mappings = []
    for field, header in columns.items():
        if not isinstance(field, str):
            raise TypeError(f"the fields in columns must be text, not {field!r}")
        mappings.append(f"{field}={header}")
    return mappings


def _quotes(quote):
    if quote is None:
        return None
    if isinstance(quote, str):
        return quote
    try:
        names = list(quote)
    except TypeError:
        raise TypeError(f"quote must be text or a list of text, not {quote.__class__.__name__}") from None
    if not all(isinstance(name, str) for name in names):
        raise TypeError(f"quote must be text or a list of text, not {quote!r}")
    return ",".join(names)


def _date_order(value):
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError(f"date_order must be text, not {value.__class__.__name__}")
    if value.lower() not in ("mdy", "dmy"):
        raise ValueError(f'date_order must be "mdy" (month/day/year) or "dmy" (day/month/year), not {value!r}')
    return value


def _flag(name, value):
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, not {value!r}")
    return bool(value)


def _column(series, pd, is_type):
    """A column as the C++ side reads it: float64 numbers (and whether they
    came from integers, whose text has no point), or objects."""
    kind = series.dtype.kind
    if is_type and pd.api.types.is_bool_dtype(series.dtype):
        flags = series.to_numpy(dtype=object, na_value=None)
        values = np.where(flags == True, "call", "put").astype(object)  # noqa: E712  (None is neither)
        values[series.isna().to_numpy()] = None
        return values, False
    if kind == "f" and series.dtype.itemsize < 8:
        # What to_csv writes, and so what tavrix-chain reads: the shortest
        # text that reads back as the float32 (or float16), 44.13, not the
        # double it widens to, 44.130001068115234.
        missing = series.isna().to_numpy()
        values = series.to_numpy().astype(str).astype(object)
        values[missing] = None
        return values, False
    if kind in "iu":
        if len(series) and (series.max() > 2**53 or series.min() < -2**53):
            # Beyond 2**53 not every integer is a double: their digits, as
            # given, so that a message shows the number the frame holds.
            values = np.array([None if v is pd.NA else str(v) for v in series.to_numpy(dtype=object)],
                              dtype=object)
            return values, False
    if kind in "iuf":
        return series.to_numpy(dtype=np.float64, na_value=np.nan), kind in "iu"
    if kind == "M":
        series = series.dt.strftime("%Y-%m-%d")
    values = series.to_numpy(dtype=object, copy=True)
    values[pd.isna(values)] = None
    return values, False
