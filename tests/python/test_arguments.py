"""The module takes its arguments as a NumPy function does: broadcasting, any
float or integer dtype, any layout, 0-d and empty arrays, kinds as text or
flags, and errors that name the argument."""

import ast
import doctest
import inspect
import pathlib

import numpy as np
import pytest

import tavrix
from conftest import assert_same_bits

# The calculator's defaults and the put beside them, with their results.
CALL = dict(price=17.54, spot=263.95, strike=250.0, rate=0.34, days=17.0)
CALL_VOLATILITY = 39.97917175292969
PUT_PRICE, PUT_VOLATILITY = 3.10, 37.45765686035156


def test_scalars_give_the_calculators_float():
    for price, kind, want in ((CALL["price"], "call", CALL_VOLATILITY), (PUT_PRICE, "put", PUT_VOLATILITY)):
        got = tavrix.implied_volatility(price, CALL["spot"], CALL["strike"], CALL["rate"], CALL["days"], kind)
        assert isinstance(got, float) and got == want
        zero_d = tavrix.implied_volatility(np.array(price), np.float32(CALL["spot"]).astype(np.float64),
                                           np.array(CALL["strike"]), CALL["rate"], np.int64(17), kind=kind)
        assert isinstance(zero_d, float) and zero_d == want
    value = tavrix.price(CALL_VOLATILITY, CALL["spot"], CALL["strike"], CALL["rate"], CALL["days"])
    assert isinstance(value, float)
    assert tavrix.implied_volatility(value, CALL["spot"], CALL["strike"], CALL["rate"], CALL["days"]) \
        == CALL_VOLATILITY


# Arguments of differing shapes (price, spot, strike, rate, days, kind), and
# the shape they broadcast to.
BROADCASTS = [
    ("a column of prices against a row of strikes",
     (np.array([[17.54], [9.8], [30.0]]), 263.95, np.array([240.0, 250.0, 260.0, 270.0]), 0.34, 17, "call"), (3, 4)),
    ("days on a third axis, kinds along the last",
     (np.full((3, 4), 12.0), 263.95, 255.0, np.array([0.0, 2.5, 5.0, 7.5]), np.array([[[5]], [[60]]]),
      np.array(["call", "put", "c", "P"])), (2, 3, 4)),
    ("a one-element array against a 0-d one", (np.array([17.54]), np.array(263.95), 250, 0.34, 17, "c"), (1,)),
]
# Dividends for the cases above: one for all, then a column of them that
# adds an axis of its own, then a one-element array.
DIVIDENDS = [2.0, np.array([0.0, 1.5, 4.0]).reshape(3, 1, 1, 1), np.array([3.0])]
DIVIDEND_SHAPES = [(3, 4), (3, 2, 3, 4), (1,)]


def _each_alone(function, arguments, dividend):
    """function on every element of the broadcast arguments, one call each,
    as a dict of float64 arrays by result name."""
    shape = np.broadcast_shapes(*(np.shape(a) for a in arguments), np.shape(dividend))
    elements = [np.broadcast_to(a, shape) for a in arguments[:5]]
    kinds, dividends = np.broadcast_to(arguments[5], shape), np.broadcast_to(dividend, shape)
    results = {}
    for index in np.ndindex(shape):
        got = function(*(float(e[index]) for e in elements), kind=str(kinds[index]),
                       dividend=float(dividends[index]))
        for name, value in (got._asdict() if isinstance(got, tuple) else {"result": got}).items():
            assert isinstance(value, float)
            results.setdefault(name, np.empty(shape))[index] = value
    return results


@pytest.mark.parametrize("case", range(len(BROADCASTS)), ids=[case[0] for case in BROADCASTS])
def test_broadcast_arguments_give_each_element_its_own_result(case):
    _, arguments, shape = BROADCASTS[case]
    for function in (tavrix.implied_volatility, tavrix.price, tavrix.greeks):
        for dividend, want_shape in ((0.0, shape), (DIVIDENDS[case], DIVIDEND_SHAPES[case])):
            got = function(*arguments, dividend=dividend)
            results = got._asdict() if isinstance(got, tuple) else {"result": got}
            want = _each_alone(function, arguments, dividend)
            for name, values in results.items():
                assert values.shape == want_shape and values.dtype == np.float64 and values.flags.c_contiguous
                assert_same_bits(values, want[name])


def test_statuses_broadcast_like_the_volatilities():
    # Prices from well below the call's value at zero volatility to above
    # the spot, against two dividends.
    prices = np.array([0.0, 13.0, 14.5, 17.54, 112.0, 264.0])
    iv, status = tavrix.implied_volatility(prices, 263.95, 250, 0.34, 17, dividend=[[0.0], [3.0]],
                                           return_status=True, raw=True)
    assert iv.shape == status.shape == (2, 6) and status.dtype == np.uint8
    for (row, column), code in np.ndenumerate(status):
        alone = tavrix.implied_volatility(prices[column], 263.95, 250, 0.34, 17, dividend=3.0 * row,
                                          return_status=True, raw=True)
        assert alone == (iv[row, column], code) and isinstance(alone[1], tavrix.Status)
    assert list(status[0]) == [tavrix.BELOW_RANGE, tavrix.BELOW_RANGE, tavrix.OK, tavrix.OK, tavrix.OK,
                               tavrix.ABOVE_RANGE]


# Values that every dtype below holds exactly.
SMALL = dict(price=12, spot=100, strike=95, rate=1, days=30)


@pytest.mark.parametrize("dtype", ["int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64",
                                   "float16", "float32", "float64", "longdouble", ">f8", ">i4"])
def test_any_float_or_integer_dtype_reads_as_its_value(dtype):
    arrays = {name: np.array([value, value], dtype=dtype) for name, value in SMALL.items()}
    dividend = np.array([2, 2], dtype=dtype)
    want = tavrix.implied_volatility(*(float(v) for v in SMALL.values()), dividend=2.0)
    got = tavrix.implied_volatility(*arrays.values(), dividend=dividend)
    assert_same_bits(got, np.array([want, want]))
    want = tavrix.greeks(*(float(v) for v in SMALL.values()), dividend=2.0)
    got = tavrix.greeks(*arrays.values(), dividend=dividend)
    for name, value in want._asdict().items():
        assert_same_bits(getattr(got, name), np.array([value, value]))


def _unaligned(a):
    raw = np.zeros(a.nbytes + 1, dtype=np.uint8)
    view = raw[1:].view(a.dtype)
    view[:] = a
    assert not view.flags.aligned
    return view


def _read_only(a):
    a = a.copy()
    a.flags.writeable = False
    return a


# Layouts of the same elements: each must give the contiguous array's results.
LAYOUTS = {
    "a step of three": lambda a: np.repeat(a, 3)[::3],
    "reversed": lambda a: a[::-1].copy()[::-1],
    "unaligned": _unaligned,
    "read-only": _read_only,
    "a column of a C-ordered 2-D array": lambda a: np.column_stack([a, a])[:, 0],
}


@pytest.mark.parametrize("name", LAYOUTS)
def test_any_layout_reads_the_same_elements(name):
    rng = np.random.default_rng(5)
    spot = rng.uniform(50, 150, 3000)
    inputs = [spot * rng.uniform(0.01, 0.3, spot.size), spot, spot * rng.uniform(0.7, 1.3, spot.size),
              rng.uniform(0, 8, spot.size), rng.integers(1, 800, spot.size).astype(np.float64)]
    kinds = np.where(rng.random(spot.size) < 0.5, "call", "put")
    dividend = rng.uniform(0, 6, spot.size)
    layout = LAYOUTS[name]
    want = tavrix.implied_volatility(*inputs, kind=kinds, dividend=dividend, return_status=True)
    got = tavrix.implied_volatility(*(layout(a) for a in inputs), kind=layout(kinds), dividend=layout(dividend),
                                    return_status=True)
    for got_part, want_part in zip(got, want):
        assert_same_bits(got_part, want_part)


@pytest.mark.parametrize("shapes, shape", [
    (((0,), (), (), (), ()), (0,)),
    (((2, 0), (1,), (), (), ()), (2, 0)),
    (((0,), (1,), (0,), (), (1, 1)), (1, 0)),
])
def test_empty_arrays_give_empty_results(shapes, shape):
    arrays = [np.ones(s) * v for s, v in zip(shapes, SMALL.values())]
    for function in (tavrix.implied_volatility, tavrix.price):
        got = function(*arrays, dividend=np.ones(shape[-1:]))
        assert got.shape == shape and got.dtype == np.float64
    iv, status = tavrix.implied_volatility(*arrays, return_status=True)
    assert iv.shape == status.shape == shape and status.dtype == np.uint8
    assert all(g.shape == shape and g.dtype == np.float64 for g in tavrix.greeks(*arrays))
    assert tavrix.format_percent(np.ones(shape)).shape == shape
    assert tavrix.status_text(status).shape == shape


# Ways of saying call or put, and what they mean for the two options here.
KINDS = [
    ("call", [True, True]), ("CALL", [True, True]), ("Call", [True, True]), ("c", [True, True]),
    ("C", [True, True]), ("put", [False, False]), ("Put", [False, False]), ("p", [False, False]),
    ("P", [False, False]), (True, [True, True]), (np.False_, [False, False]),
    (["call", "PUT"], [True, False]), (np.array(["p", "c"]), [False, True]),
    (np.array([b"Put", b"call"]), [False, True]), (np.array(["c", "put"], dtype=object), [True, False]),
    (np.array(["call", "p"], dtype="U8"), [True, False]), (np.array([False, True]), [False, True]),
    # Bytes objects, as a column decoded from nowhere holds them, beside str.
    (np.array([b"Call", "p"], dtype=object), [True, False]), (b"P", [False, False]),
]


@pytest.mark.parametrize("kind, is_call", KINDS, ids=[repr(case[0]) for case in KINDS])
def test_kinds_as_text_or_flags(kind, is_call):
    prices = [CALL["price"], PUT_PRICE]
    want = np.array([tavrix.implied_volatility(p, 263.95, 250, 0.34, 17, "call" if c else "put")
                     for p, c in zip(prices, is_call)])
    assert_same_bits(tavrix.implied_volatility(prices, 263.95, 250, 0.34, 17, kind=kind), want)


SPELLINGS = {"call": True, "CALL": True, "Call": True, "c": True, "C": True,
             "put": False, "PUT": False, "Put": False, "p": False, "P": False}


@pytest.mark.parametrize("dtype", [object, "U5", "S4"])
def test_many_spellings_in_one_array_each_read_alone(dtype):
    # More distinct texts than the reader keeps in mind at once, in an order
    # that brings each back after others.
    rng = np.random.default_rng(11)
    texts = rng.choice(list(SPELLINGS), 5000)
    kinds = np.array([str(t) for t in texts], dtype=dtype)
    prices = np.where(rng.random(texts.size) < 0.5, CALL["price"], PUT_PRICE)
    want = tavrix.implied_volatility(prices, 263.95, 250, 0.34, 17, kind=np.array([SPELLINGS[t] for t in texts]))
    assert_same_bits(tavrix.implied_volatility(prices, 263.95, 250, 0.34, 17, kind=kinds), want)
    kinds[4321] = "cal"
    with pytest.raises(ValueError, match=r"^kind at 4321 must be .* not 'cal'$"):
        tavrix.implied_volatility(prices, 263.95, 250, 0.34, 17, kind=kinds)


def _call(**changes):
    arguments = dict(CALL, kind="call")
    arguments.update(changes)
    return lambda: tavrix.implied_volatility(**arguments)


# (what is wrong, the call, the exception, what its message must say)
BAD_CALLS = [
    ("text for a number", _call(spot="263.95"), TypeError, r"^spot must be a number .* not str$"),
    ("an array of text", _call(strike=np.array(["250"])), TypeError, r"^strike must be .* dtype <U3$"),
    ("text among numbers", _call(price=[17.54, "x"]), TypeError, r"^price must be"),
    ("booleans for a number", _call(days=np.array([True])), TypeError, r"^days must be .* dtype bool$"),
    ("None for a number", _call(rate=None), TypeError, r"^rate must be .* not NoneType$"),
    ("complex numbers", _call(price=1j), TypeError, r"^price must be .* not complex$"),
    ("a ragged list", _call(price=[1.0, [2.0, 3.0]]), ValueError, r"^price is not an array of numbers"),
    ("shapes that do not broadcast", _call(price=[1.0, 2.0, 3.0], strike=[240.0, 250.0]), ValueError,
     r"^strike of shape \(2,\) does not broadcast with the shape \(3,\) of price$"),
    ("kinds that do not broadcast", _call(price=np.ones((2, 3)), days=[1.0, 2.0, 3.0], kind=["c", "p"]), ValueError,
     r"^kind of shape \(2,\) does not broadcast with the shape \(2, 3\) of price, days$"),
    ("an unknown kind", _call(kind="calls"), ValueError, r"^kind must be 'call', 'put', 'c' or 'p' \(any case\), "
                                                         r"not 'calls'$"),
    ("an unknown kind in an array", _call(kind=np.array([["c", "p"], ["put", "x"]])), ValueError,
     r"^kind at \(1, 1\) must be .* not 'x'$"),
    ("a kind with spaces", _call(kind=[" call"]), ValueError, r"^kind at 0 must be .* not ' call'$"),
    ("unknown bytes among kinds", _call(kind=np.array(["c", b"cal\xff"], dtype=object)), ValueError,
     r"^kind at 1 must be .* not 'cal\\\\xff'$"),
    ("a number among kinds", _call(kind=np.array(["c", 1], dtype=object)), TypeError,
     r"^kind at 1 must be text, not int 1$"),
    ("numbers as kinds", _call(kind=[0, 1]), TypeError, r"^kind must be .* boolean array .* int64$"),
    ("no thread", _call(threads=0), ValueError, r"^threads must be at least 1, not 0$"),
    ("a fraction of a thread", _call(threads=2.5), TypeError, r"^threads must be a whole number or None, not float$"),
    ("a flag for threads", _call(threads=True), TypeError, r"^threads must be a whole number or None, not True$"),
    ("text for a dividend", _call(dividend="2"), TypeError, r"^dividend must be a number .* not str$"),
    ("an unknown rate unit", _call(rate_unit="pct"), ValueError, r'^rate_unit must be "percent" .* not \'pct\'$'),
    ("a number for raw", _call(raw=1), TypeError, r"^raw must be True or False, not 1$"),
    ("a dividend that does not broadcast", _call(price=[1.0, 2.0, 3.0], dividend=[1.0, 2.0]), ValueError,
     r"^dividend of shape \(2,\) does not broadcast with the shape \(3,\) of price$"),
    ("text for a volatility", lambda: tavrix.format_percent("39.98"), TypeError, r"^volatility must be"),
    ("a volatility as a keyword of price", lambda: tavrix.price(volatility="x", spot=1, strike=1, rate=1, days=1),
     TypeError, r"^volatility must be"),
    ("text for a volatility of the greeks", lambda: tavrix.greeks("20", 100, 100, 1, 30), TypeError,
     r"^volatility must be"),
    ("an unknown kind for the greeks", lambda: tavrix.greeks(20, 100, 100, 1, 30, kind="straddle"), ValueError,
     r"^kind must be 'call', 'put', 'c' or 'p' \(any case\), not 'straddle'$"),
    ("a status that is no status", lambda: tavrix.status_text([0, 3]), ValueError,
     r"^status at 1 must be 0 \(OK\), 1 \(BELOW_RANGE\) or 2 \(ABOVE_RANGE\), not 3$"),
    ("a negative status", lambda: tavrix.status_text(-1), ValueError, r"^status must be 0 \(OK\).* not -1$"),
    ("text for a status", lambda: tavrix.status_text("ok"), TypeError, r"^status must be a Status .* not str$"),
]


@pytest.mark.parametrize("what, call, error, message", BAD_CALLS, ids=[case[0] for case in BAD_CALLS])
def test_bad_calls_raise_an_error_naming_the_argument(what, call, error, message):
    with pytest.raises(error, match=message):
        call()


@pytest.mark.parametrize("volatility, text", [
    (CALL_VOLATILITY, "39.98%"), (PUT_VOLATILITY, "37.46%"), (0.0003814697265625, "0.00%"),
    (499.99961853027344, "500.00%"), (12, "12.00%"), (0.005, "0.01%"), (-0.0, "-0.00%"),
    (float("nan"), "nan%"), (float("inf"), "inf%"),
])
def test_format_percent_writes_the_calculators_text(volatility, text):
    assert tavrix.format_percent(volatility) == text
    array = tavrix.format_percent(np.full((2, 3), volatility)[:, ::2])
    assert array.shape == (2, 2) and array.dtype == object and list(array.ravel()) == [text] * 4


def _stub_signatures():
    stub = pathlib.Path(tavrix.__file__).with_name("__init__.pyi")
    signatures = {}
    for node in ast.parse(stub.read_text()).body:
        if isinstance(node, ast.FunctionDef):
            # The last overload is the general one.
            parameters = [(a.arg, "positional") for a in node.args.args] + \
                         [(a.arg, "keyword") for a in node.args.kwonlyargs]
            defaults = [ast.literal_eval(d) for d in node.args.defaults] + \
                       [None if d is None else ast.literal_eval(d) for d in node.args.kw_defaults]
            signatures[node.name] = (parameters, defaults)
    return signatures


def test_stub_and_docstrings_match_the_functions():
    stubs = _stub_signatures()
    functions = [name for name in tavrix.__all__ if inspect.isfunction(getattr(tavrix, name))]
    assert sorted(stubs) == sorted(functions)
    for name in functions:
        function = getattr(tavrix, name)
        parameters = inspect.signature(function).parameters.values()
        kinds = {inspect.Parameter.POSITIONAL_OR_KEYWORD: "positional", inspect.Parameter.KEYWORD_ONLY: "keyword"}
        assert stubs[name][0] == [(p.name, kinds[p.kind]) for p in parameters], name
        assert stubs[name][1] == [p.default for p in parameters if p.default is not inspect.Parameter.empty], name
        # Every docstring gives the units.
        units = () if name == "status_text" else ("percent", "calendar days")
        assert all(unit in function.__doc__ for unit in units), name
    assert "percent" in tavrix.__doc__ and "calendar days" in tavrix.__doc__
    # The stub declares every other name the package exports.
    stub = pathlib.Path(tavrix.__file__).with_name("__init__.pyi").read_text()
    for name in set(tavrix.__all__) - set(functions):
        assert f"class {name}(" in stub or f"\n{name}: " in stub, name


def test_the_manuals_examples_give_what_they_show():
    failed, attempted = doctest.testmod(tavrix)
    assert attempted > 0 and failed == 0
