"""The checks and conversions of the arguments the tavrix functions share:
numbers as float64 arrays, kinds as flags, the thread count and the
broadcast shape, each error naming the argument it is about."""

import numbers
import operator
import os
import warnings

import numpy as np

from tavrix import _tavrix


def _numbers(name, value):
    """value as a float64 array, if it holds numbers of a float or integer dtype."""
    try:
        array = np.asarray(value)
    except ValueError as error:
        raise ValueError(f"{name} is not an array of numbers: {error}") from None
    if array.dtype == object and array.size and all(_is_plain_number(v) for v in array.flat):
        # Python's integers beyond int64 (2**70 days) NumPy keeps as
        # objects; as numbers they are floats like any other.
        try:
            array = array.astype(np.float64)
        except OverflowError:
            raise ValueError(f"{name} holds an integer too large for a float: {value!r}") from None
    if array.dtype.kind not in "iuf":
        raise TypeError(f"{name} must be a number or an array of numbers (any float or integer dtype), "
                        f"not {_describe(value, array)}")
    return array.astype(np.float64, copy=False)


def _is_plain_number(value):
    return isinstance(value, numbers.Real) and not isinstance(value, (bool, np.bool_))


def _is_call(kind):
    """kind as a boolean array, True for a call."""
    if kind is None:
        raise TypeError("kind must be 'call', 'put', 'c' or 'p', an array of them or a boolean array "
                        "(True for a call), not None")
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
    at = f"kind at {_position(where)}" if array.ndim else "kind"
    if not text:
        raise TypeError(f"{at} must be text, not {type(item).__name__} {item!r}")
    shown = item.decode("utf-8", "backslashreplace") if isinstance(item, bytes) else str(item)
    raise ValueError(f"{at} must be 'call', 'put', 'c' or 'p' (any case), not {shown!r}")


def _cores():
    return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 1)


def _thread_count(threads):
    """The threads to work on: every core by default, and never more than
    the cores, as more only add the cost of starting them (tavrix-chain -j
    takes the same rule). More than the cores are taken down to them with a
    RuntimeWarning."""
    cores = _cores()
    if threads is None:
        return cores
    if isinstance(threads, (bool, np.bool_)):
        raise TypeError(f"threads must be a whole number or None, not {threads!r}")
    try:
        count = operator.index(threads)
    except TypeError:
        raise TypeError(f"threads must be a whole number or None, not {type(threads).__name__}") from None
    if count < 1:
        raise ValueError(f"threads must be at least 1, not {count}")
    if count > cores:
        warnings.warn(f"threads={count} is more than the {cores} cores this process may use: using {cores}",
                      RuntimeWarning, stacklevel=3)
        return cores
    return count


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


def _option_inputs(first_name, first, spot, strike, rate, days, kind, dividend):
    """The arguments of the elementwise functions checked and broadcast:
    their shape, and the arrays in the order _tavrix takes them (the kind as
    flags, the first argument, spot, strike, rate, days, dividend)."""
    names = (first_name, "spot", "strike", "rate", "days", "kind", "dividend")
    numbers = [_numbers(name, value) for name, value in zip(names, (first, spot, strike, rate, days))]
    arrays = numbers + [_is_call(kind), _numbers("dividend", dividend)]
    shape = _broadcast_shape(names, arrays)
    inputs = np.broadcast_arrays(*arrays)
    return shape, [inputs[5], *inputs[:5], inputs[6]]
