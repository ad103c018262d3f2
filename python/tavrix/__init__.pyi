# Signatures of the tavrix package for editors and type checkers. Units:
# volatilities and rates in percent a year, days in calendar days.
from typing import overload

import numpy as np
import numpy.typing as npt

__all__ = ["implied_volatility", "price", "format_percent"]
__version__: str

Kind = str | bool | np.bool_ | npt.ArrayLike

@overload
def implied_volatility(price: float, spot: float, strike: float, rate: float, days: float,
                       kind: str | bool = "call", *, threads: int | None = None) -> float: ...
@overload
def implied_volatility(price: npt.ArrayLike, spot: npt.ArrayLike, strike: npt.ArrayLike, rate: npt.ArrayLike,
                       days: npt.ArrayLike, kind: Kind = "call", *,
                       threads: int | None = None) -> npt.NDArray[np.float64]: ...

@overload
def price(volatility: float, spot: float, strike: float, rate: float, days: float,
          kind: str | bool = "call", *, threads: int | None = None) -> float: ...
@overload
def price(volatility: npt.ArrayLike, spot: npt.ArrayLike, strike: npt.ArrayLike, rate: npt.ArrayLike,
          days: npt.ArrayLike, kind: Kind = "call", *, threads: int | None = None) -> npt.NDArray[np.float64]: ...

@overload
def format_percent(volatility: float) -> str: ...
@overload
def format_percent(volatility: npt.ArrayLike) -> npt.NDArray[np.object_]: ...

# tavrix.chain: tavrix-chain's columns for a frame of options. Rates and
# dividends in percent a year, days in calendar days, dates as text or dates.
import datetime
from collections.abc import Iterable, Mapping
from typing import Literal

import pandas as pd

__all__ += ["chain"]

Value = float | int | str
Date = str | int | datetime.date | np.datetime64

def chain(frame: pd.DataFrame, *, columns: Mapping[str, str] | None = None, quote: str | Iterable[str] | None = None,
          greeks: bool = False, type: str | None = None, price: float | None = None, spot: Value | None = None,
          strike: Value | None = None, rate: Value | None = None, dividend: Value | None = None,
          days: Value | None = None, expiry: Date | None = None, as_of: Date | None = None,
          date_order: Literal["mdy", "dmy"] | None = None, threads: int | None = None) -> pd.DataFrame: ...
