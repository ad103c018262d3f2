"""The elementwise functions' operands made ready for the ufuncs of
tavrix._tavrix, and the ufuncs applied to them the way NumPy applies any
ufunc: plain arrays, pandas objects (aligned by label), masked arrays,
dask and xarray arrays (left lazy) each keep what they are, through their
own __array_ufunc__."""

import sys
import warnings
import weakref

import numpy as np

from tavrix import _tavrix
from tavrix._arguments import _describe, _is_call, _numbers


def _loaded(name):
    """A module if the caller has imported it: an argument of its types can
    exist only then, so nothing here imports pandas, dask or xarray."""
    return sys.modules.get(name)


def _pandas_kind(value):
    pd = _loaded("pandas")
    if pd is not None and isinstance(value, pd.Series):
        return "series"
    if pd is not None and isinstance(value, pd.DataFrame):
        return "frame"
    if pd is not None and isinstance(value, pd.api.extensions.ExtensionArray):
        return "array"
    return None


def _lazy_kind(value):
    da = _loaded("dask.array")
    if da is not None and isinstance(value, da.Array):
        return "dask"
    xr = _loaded("xarray")
    if xr is not None and isinstance(value, (xr.DataArray, xr.Variable, xr.Dataset)):
        return "xarray"
    return None


def _dataset(value):
    xr = _loaded("xarray")
    return xr is not None and isinstance(value, xr.Dataset)


def _series_numbers(name, series):
    """A Series as float64 numbers, its labels kept: NumPy's integer and
    float dtypes as their values, pandas' nullable ones (Int64, Float64 and
    the like) with pd.NA as NaN."""
    import pandas as pd

    dtype = series.dtype
    if dtype == np.float64:
        return series
    is_number = pd.api.types.is_numeric_dtype(dtype) and not pd.api.types.is_bool_dtype(dtype)
    if not is_number:
        raise TypeError(f"{name} must be a number or an array of numbers (any float or integer dtype), "
                        f"not a Series of dtype {dtype}")
    return pd.Series(series.to_numpy(dtype=np.float64, na_value=np.nan), index=series.index, name=series.name)


def _operand(name, value):
    """A numeric argument as the ufuncs take it: float64, in the container it
    came in."""
    pandas = _pandas_kind(value)
    if pandas == "series":
        return _series_numbers(name, value)
    if pandas == "frame":
        import pandas as pd

        columns = {i: _series_numbers(f"{name} column {value.columns[i]!r}", value.iloc[:, i])
                   for i in range(value.shape[1])}
        frame = pd.DataFrame(columns, index=value.index)
        frame.columns = value.columns
        return frame
    if pandas == "array":
        # pd.array(...) or a Series' .array: read as its Series would be,
        # given back as a plain array as NumPy gives back any array-like.
        import pandas as pd

        return _series_numbers(name, pd.Series(value)).to_numpy(dtype=np.float64)
    if _dataset(value):
        # Each data variable as its own operand, as xarray applies any ufunc.
        for key, variable in value.data_vars.items():
            if variable.dtype.kind not in "iuf":
                raise TypeError(f"{name} must be a number or an array of numbers (any float or integer dtype), "
                                f"not a Dataset whose {key!r} is of dtype {variable.dtype}")
        return value.astype(np.float64)
    if _lazy_kind(value) is not None:
        if value.dtype.kind not in "iuf":
            raise TypeError(f"{name} must be a number or an array of numbers (any float or integer dtype), "
                            f"not an array of dtype {value.dtype}")
        return value if value.dtype == np.float64 else value.astype(np.float64)
    if isinstance(value, np.ma.MaskedArray):
        if value.dtype.kind not in "iuf":
            raise TypeError(f"{name} must be a number or an array of numbers (any float or integer dtype), "
                            f"not {_describe(value, value)}")
        return value.astype(np.float64, copy=False)
    return _numbers(name, value)


def _flags_of(kind):
    """kind as booleans (True for a call) in the container it came in."""
    pandas = _pandas_kind(kind)
    if pandas == "array":
        import pandas as pd

        return _flags_of(pd.Series(kind)).to_numpy(dtype=bool)
    if pandas is not None:
        import pandas as pd

        if pandas == "frame":
            frame = pd.DataFrame({i: _flags_of(kind.iloc[:, i]) for i in range(kind.shape[1])}, index=kind.index)
            frame.columns = kind.columns
            return frame
        if pd.api.types.is_bool_dtype(kind.dtype) and not kind.isna().any():
            return pd.Series(kind.to_numpy(dtype=bool), index=kind.index, name=kind.name)
        # Text, categories of text, or objects: read as text, the first
        # bad one named by its label.
        values = kind.to_numpy(dtype=object)
        try:
            flags = _is_call(values)
        except (TypeError, ValueError) as error:
            raise type(error)(_by_label(str(error), kind)) from None
        return pd.Series(flags, index=kind.index, name=kind.name)
    lazy = _lazy_kind(kind)
    if _dataset(kind):
        raise TypeError("kind must be 'call', 'put', 'c' or 'p', an array of them or a boolean array (True for a "
                        "call), not an xarray Dataset: give one of its variables, as dataset['kind']")
    if lazy is not None:
        if kind.dtype == bool:
            return kind
        if lazy == "dask":
            return kind.map_blocks(_is_call, dtype=bool)
        import xarray as xr

        return xr.apply_ufunc(_is_call, kind, dask="parallelized", output_dtypes=[bool])
    if isinstance(kind, np.ma.MaskedArray):
        if kind.dtype == bool:
            return kind
        # What lies under the mask is no one's kind.
        mask = np.ma.getmaskarray(kind)
        data = np.asarray(kind.data, dtype=object).copy()
        data[mask] = "call"
        return np.ma.MaskedArray(_is_call(data), mask=mask)
    return _is_call(kind)


def _by_label(message, series):
    """A message about element `kind at N` of a Series, saying its label."""
    prefix = "kind at "
    if not message.startswith(prefix):
        return message
    position, _, rest = message[len(prefix):].partition(" ")
    try:
        label = series.index[int(position)]
    except (ValueError, IndexError):
        return message
    return f"kind at label {label!r} (row {position}) {rest}"


def _aligned(operands):
    """The operands with their pandas objects aligned by label as pandas
    aligns a ufunc's (on the union of their labels), the first of them
    still pandas and the others their values in its order: pandas aligns
    only ufuncs of two inputs, and these take seven. A label some operand
    lacks gives NaN, the kind's too."""
    at = [i for i, o in enumerate(operands) if _pandas_kind(o) is not None]
    if len(at) < 2:
        return operands
    if len({_pandas_kind(operands[i]) for i in at}) > 1:
        raise TypeError("Series and DataFrames cannot be mixed in one call: give all as Series, or all as "
                        "frames of the same columns")
    axes = list(operands[at[0]].axes)
    for i in at[1:]:
        for a, (mine, theirs) in enumerate(zip(axes, operands[i].axes)):
            if not mine.equals(theirs):
                axes[a] = mine.union(theirs)
    names = operands[at[0]]._AXIS_ORDERS
    operands = list(operands)
    missing = None
    for i in at:
        o = operands[i]
        if not all(a.equals(b) for a, b in zip(o.axes, axes)):
            if i == 0:
                # Missing kinds are no kind: NaN where the price goes.
                absent = ~o.notna().reindex(**dict(zip(names, axes)), fill_value=False)
                missing = absent if missing is None else missing | absent
                o = o.reindex(**dict(zip(names, axes)), fill_value=True)
            else:
                o = o.reindex(**dict(zip(names, axes)))
        operands[i] = o
    if missing is not None and 1 in at:
        operands[1] = operands[1].mask(missing, np.nan)
    elif missing is not None:
        raise TypeError("the kinds' labels must match the other arguments' when the price is not labelled")
    return [o if i == at[0] or i not in at else o.to_numpy() for i, o in enumerate(operands)]


# Decimal rates are mostly 0.001 to 0.1 (0.1 % to 10 %), rates in percent
# mostly above 0.1: the calculator's own 0.34 % is not warned of, a decimal
# 0.05 is. Rates in percent below 0.1 % do happen; rate_unit="percent" says so.
_DECIMAL_LOOKING = 0.1


def _check_rate_unit(rate, rate_unit):
    """rate in percent a year, as the ufuncs take it; rate_unit "decimal"
    takes 0.05 as 5 %. Without a rate_unit, rates that are all below 0.1
    in size (and not all 0) are likely decimals given where percent belong:
    a RateUnitWarning says so, unless the caller says which unit it meant."""
    if rate_unit not in (None, "percent", "decimal"):
        raise ValueError(f'rate_unit must be "percent" (0.34 is 0.34 %) or "decimal" (0.0034 is 0.34 %), '
                         f"not {rate_unit!r}")
    if rate_unit == "decimal":
        return rate * 100.0
    if rate_unit == "percent" or _lazy_kind(rate) is not None:
        return rate
    values = np.asarray(rate)
    if values.size == 0:
        return rate
    first = values.flat[0]
    if abs(first) >= _DECIMAL_LOOKING:
        return rate
    finite = np.abs(values[np.isfinite(values)])
    if finite.size and finite.max() < _DECIMAL_LOOKING and finite.max() > 0:
        warnings.warn(f"every rate is below 0.1 (the first is {float(first)!r}): tavrix takes rates in percent a "
                      "year, 0.34 for 0.34 %; pass rate_unit=\"decimal\" if 0.0034 means 0.34 %, or "
                      "rate_unit=\"percent\" to say these are percent", RateUnitWarning, stacklevel=4)
    return rate


class RateUnitWarning(UserWarning):
    """Every rate given is below 0.1 while rates are read in percent: likely
    decimals (0.0034 for 0.34 %). rate_unit= says which was meant."""


def _pins(arrays):
    """Weak references to every NumPy array among `arrays` and to the arrays
    their memory belongs to. While a weak reference to it lives, NumPy
    refuses to resize an array (even with refcheck=False), so no other
    thread can move the memory the threads read while the interpreter's
    lock is let go."""
    pins = []
    for array in arrays:
        while isinstance(array, np.ndarray):
            pins.append(weakref.ref(array))
            array = array.base
    return pins


def _apply(ufunc, operands, out, where, threads):
    """ufunc on the operands, with out= and where= as NumPy takes them, on
    `threads` threads."""
    kwargs = {}
    if out is not None:
        kwargs["out"] = out if isinstance(out, tuple) else (out,)
    if where is not True:
        kwargs["where"] = where
    if ufunc.nout > 1:
        # dask and xarray apply only the ufuncs they know by name when they
        # give several outputs; any other they apply as a generalised ufunc
        # of scalar core dimensions, which is what these are.
        lazy = {_lazy_kind(o) for o in operands} - {None}
        if lazy:
            if kwargs:
                raise TypeError("out= and where= take NumPy arrays, not dask or xarray ones")
            dtypes = [np.float64] * ufunc.nout if ufunc.nout != 2 else [np.float64, np.uint8]
            if "xarray" in lazy:
                import xarray as xr

                return xr.apply_ufunc(ufunc, *operands, dask="parallelized", output_dtypes=dtypes,
                                      output_core_dims=[[]] * ufunc.nout)
            import dask.array as da

            # apply_gufunc wants every operand a dask array of the same
            # chunks; NumPy's own arrays broadcast into the lazy ones'.
            lazy_one = next(o for o in operands if _lazy_kind(o) == "dask")
            operands = da.broadcast_arrays(*(da.asarray(o) for o in operands))
            shape_chunks = da.broadcast_to(lazy_one, operands[0].shape).chunks
            operands = [o.rechunk(shape_chunks) for o in operands]
            signature = ",".join(["()"] * ufunc.nin) + "->" + ",".join(["()"] * ufunc.nout)
            return da.apply_gufunc(ufunc, signature, *operands, output_dtypes=dtypes)
    pins = _pins(list(operands) + list(kwargs.get("out", ())))
    before = _tavrix.set_threads(threads)
    try:
        return ufunc(*operands, **kwargs)
    finally:
        _tavrix.set_threads(before)
        del pins
