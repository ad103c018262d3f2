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
