# Signatures of the tavrix package for editors and type checkers. Units:
# volatilities, rates and dividend yields in percent a year, days in
# calendar days.
import enum
from typing import Any, Literal, NamedTuple, overload

import numpy as np
import numpy.typing as npt

__all__ = ["implied_volatility", "price", "greeks", "format_percent", "status_text", "Status", "Greeks",
           "OK", "BELOW_RANGE", "ABOVE_RANGE", "RateUnitWarning"]
__version__: str

Kind = str | bool | np.bool_ | npt.ArrayLike
# Arrays, or what the arguments are: a pandas Series or DataFrame (aligned
# by label), a masked array, a dask or xarray array (lazy).
Floats = npt.NDArray[np.float64] | Any
RateUnit = Literal["percent", "decimal"] | None
# "calculator": the calculator's numbers, bit for bit; "exact": the exact
# Black-Scholes-Merton model to machine precision.
Method = Literal["calculator", "exact"]

class RateUnitWarning(UserWarning): ...

class Status(enum.IntEnum):
    OK = 0
    BELOW_RANGE = 1
    ABOVE_RANGE = 2
    @property
    def text(self) -> str: ...

OK: Literal[Status.OK]
BELOW_RANGE: Literal[Status.BELOW_RANGE]
ABOVE_RANGE: Literal[Status.ABOVE_RANGE]

class Greeks(NamedTuple):
    delta: np.float64 | Floats
    gamma: np.float64 | Floats
    vega: np.float64 | Floats
    theta: np.float64 | Floats
    rho: np.float64 | Floats

@overload
def implied_volatility(price: float, spot: float, strike: float, rate: float, days: float,
                       kind: str | bool = "call", *, dividend: float = 0.0, return_status: Literal[False] = False,
                       raw: bool = False, method: Method = "calculator", rate_unit: RateUnit = None, out: Any = None, where: Any = True,
                       threads: int | None = None) -> np.float64: ...
@overload
def implied_volatility(price: float, spot: float, strike: float, rate: float, days: float,
                       kind: str | bool = "call", *, dividend: float = 0.0, return_status: Literal[True],
                       raw: bool = False, method: Method = "calculator", rate_unit: RateUnit = None, out: Any = None, where: Any = True,
                       threads: int | None = None) -> tuple[np.float64, Status]: ...
@overload
def implied_volatility(price: npt.ArrayLike, spot: npt.ArrayLike, strike: npt.ArrayLike, rate: npt.ArrayLike,
                       days: npt.ArrayLike, kind: Kind = "call", *, dividend: npt.ArrayLike = 0.0,
                       return_status: Literal[True], raw: bool = False, method: Method = "calculator", rate_unit: RateUnit = None,
                       out: Any = None, where: Any = True, threads: int | None = None
                       ) -> tuple[Floats, npt.NDArray[np.uint8] | Any]: ...
@overload
def implied_volatility(price: npt.ArrayLike, spot: npt.ArrayLike, strike: npt.ArrayLike, rate: npt.ArrayLike,
                       days: npt.ArrayLike, kind: Kind = "call", *, dividend: npt.ArrayLike = 0.0,
                       return_status: bool = False, raw: bool = False, method: Method = "calculator", rate_unit: RateUnit = None,
                       out: Any = None, where: Any = True, threads: int | None = None) -> Floats: ...

@overload
def price(volatility: float, spot: float, strike: float, rate: float, days: float,
          kind: str | bool = "call", *, dividend: float = 0.0, method: Method = "calculator", rate_unit: RateUnit = None, out: Any = None,
          where: Any = True, threads: int | None = None) -> np.float64: ...
@overload
def price(volatility: npt.ArrayLike, spot: npt.ArrayLike, strike: npt.ArrayLike, rate: npt.ArrayLike,
          days: npt.ArrayLike, kind: Kind = "call", *, dividend: npt.ArrayLike = 0.0,
          method: Method = "calculator", rate_unit: RateUnit = None, out: Any = None, where: Any = True, threads: int | None = None) -> Floats: ...

def greeks(volatility: npt.ArrayLike, spot: npt.ArrayLike, strike: npt.ArrayLike, rate: npt.ArrayLike,
           days: npt.ArrayLike, kind: Kind = "call", *, dividend: npt.ArrayLike = 0.0,
           method: Method = "calculator", rate_unit: RateUnit = None, out: Any = None, where: Any = True, threads: int | None = None) -> Greeks: ...

@overload
def format_percent(volatility: float) -> str: ...
@overload
def format_percent(volatility: npt.ArrayLike) -> npt.NDArray[np.object_]: ...

@overload
def status_text(status: int | Status) -> str: ...
@overload
def status_text(status: npt.ArrayLike) -> npt.NDArray[np.object_]: ...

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
          date_order: Literal["mdy", "dmy"] | None = None, suffix: str | None = None, method: Method = "calculator",
          threads: int | None = None) -> pd.DataFrame: ...
