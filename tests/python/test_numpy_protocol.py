"""The elementwise functions behave as NumPy ufuncs do with every kind of
input a NumPy or pandas user hands them: each kind keeps what it is
(labels, masks, laziness), labels are aligned, and the numbers are the
plain arrays' to the bit."""

import threading
import time
import warnings
import weakref

import numpy as np
import pandas as pd
import pytest

import tavrix
from conftest import assert_same_bits

da = pytest.importorskip("dask.array")
xr = pytest.importorskip("xarray")

# Four options, the third priced below its value at zero volatility (no
# answer), the fourth with a NaN price.
PRICE = np.array([17.54, 3.10, 0.0, np.nan])
KIND = np.array(["call", "put", "put", "call"])
TERMS = dict(spot=263.95, strike=np.array([250.0, 250.0, 200.0, 250.0]), rate=2.5, days=17.0)
VOLATILITY = np.array([39.98, 37.46, 20.0, np.nan])


def _plain(function, first):
    got = function(first, TERMS["spot"], TERMS["strike"], TERMS["rate"], TERMS["days"], kind=KIND)
    return list(got) if isinstance(got, tuple) else [got]


def _call(function, first, kind=KIND, strike=TERMS["strike"], **keywords):
    return function(first, TERMS["spot"], strike, TERMS["rate"], TERMS["days"], kind=kind, **keywords)


def _parts(got):
    return list(got) if isinstance(got, tuple) and not hasattr(got, "dtype") else [got]


def _series(function, first):
    # Labels in another order in each argument: every row must still get
    # its own option.
    labels = ["a", "b", "c", "d"]
    first = pd.Series(first, index=labels).iloc[[2, 0, 3, 1]]
    kind = pd.Series(KIND, index=labels).iloc[[3, 1, 0, 2]]
    strike = pd.Series(TERMS["strike"], index=labels)
    got = _call(function, first, kind=kind, strike=strike)
    for part in _parts(got):
        assert isinstance(part, pd.Series) and sorted(part.index) == labels
    return [part.loc[labels].to_numpy() for part in _parts(got)]


def _frame(function, first):
    index = [10, 11]
    frame = pd.DataFrame(first.reshape(2, 2), index=index, columns=["x", "y"])
    strike = pd.DataFrame(TERMS["strike"].reshape(2, 2), index=index, columns=["x", "y"]).iloc[::-1]
    got = _call(function, frame, kind=KIND.reshape(2, 2), strike=strike)
    for part in _parts(got):
        assert isinstance(part, pd.DataFrame) and list(part.index) == index and list(part.columns) == ["x", "y"]
    return [part.to_numpy().reshape(-1) for part in _parts(got)]


def _masked(function, first):
    mask = np.array([False, True, False, False])
    got = _call(function, np.ma.MaskedArray(first, mask=mask), kind=np.ma.MaskedArray(KIND, mask=mask))
    for part in _parts(got):
        assert isinstance(part, np.ma.MaskedArray) and list(np.ma.getmaskarray(part)) == list(mask)
    return [part.data for part in _parts(got)]


def _out(function, first):
    count = len(_plain(function, first))
    dtypes = [np.float64, np.uint8] if count == 2 else [np.float64] * count
    # Every other element of a longer array: the loops write with a step.
    outs = tuple(np.full(8, 7, dtype=d)[::2] for d in dtypes)
    got = _call(function, first, out=outs if count > 1 else outs[0])
    assert all(a is b for a, b in zip(_parts(got), outs))
    # where=: elements not chosen keep what out holds.
    kept = tuple(np.full(4, 7, dtype=d) for d in dtypes)
    _call(function, first, out=kept if count > 1 else kept[0], where=[True, False, True, True])
    assert all(k[1] == 7 for k in kept)
    return list(outs)


def _nullable(function, first):
    values = pd.Series(first, dtype="Float64")
    assert values.isna().iloc[3]
    days = pd.Series([17, 17, 17, pd.NA], dtype="Int64")
    got = function(values, TERMS["spot"], TERMS["strike"], TERMS["rate"], days, kind=KIND)
    assert all(part.dtype.kind in "fu" for part in _parts(got))
    return [part.to_numpy() for part in _parts(got)]


def _pandas_arrays(function, first):
    # pd.array(...) and a Series' .array are pandas' arrays without an index:
    # nullable numbers, text and boolean kinds, given back as plain arrays.
    values = pd.array(first, dtype="Float64")
    days = pd.Series([17, 17, 17, pd.NA], dtype="Int64").array
    got = function(values, TERMS["spot"], pd.array(TERMS["strike"], dtype="Float64"), TERMS["rate"], days,
                   kind=pd.array(KIND, dtype="string"))
    by_flag = function(values, TERMS["spot"], TERMS["strike"], TERMS["rate"], days,
                       kind=pd.array(KIND == "call", dtype="boolean"))
    for part, flagged in zip(_parts(got), _parts(by_flag)):
        assert isinstance(part, np.ndarray)
        assert_same_bits(flagged, part)
    return _parts(got)


def _dask(function, first):
    got = _call(function, da.from_array(first, chunks=2))
    for part in _parts(got):
        assert isinstance(part, da.Array) and part.chunks == ((2, 2),)
    return [part.compute() for part in _parts(got)]


def _xarray(function, first):
    lazy = xr.DataArray(first, dims="option", coords={"option": list("abcd")}).chunk(2)
    got = _call(function, lazy, kind=xr.DataArray(KIND, dims="option").chunk(2))
    for part in _parts(got):
        assert isinstance(part, xr.DataArray) and part.chunks == ((2, 2),)
        assert list(part.coords["option"].values) == list("abcd")
    return [part.values for part in _parts(got)]


def _xarray_dataset(function, first):
    # Each data variable is an operand of its own, as in any ufunc on a
    # Dataset: the second has the prices in the other order.
    dataset = xr.Dataset({"v": ("option", first), "w": ("option", first[::-1])},
                         coords={"option": list("abcd")})
    kind = xr.DataArray(KIND, dims="option")
    got = function(dataset, TERMS["spot"], xr.DataArray(TERMS["strike"], dims="option"), TERMS["rate"],
                   TERMS["days"], kind=kind)
    reversed_ = function(first[::-1].copy(), TERMS["spot"], TERMS["strike"], TERMS["rate"], TERMS["days"],
                         kind=KIND)
    for part, other in zip(_parts(got), _parts(reversed_)):
        assert isinstance(part, xr.Dataset) and list(part.coords["option"].values) == list("abcd")
        assert_same_bits(part["w"].values, np.asarray(other))
    return [part["v"].values for part in _parts(got)]


def _scalars(function, first):
    results = [[] for _ in _plain(function, first)]
    for i in range(4):
        got = function(float(first[i]), TERMS["spot"], float(TERMS["strike"][i]), TERMS["rate"], TERMS["days"],
                       kind=str(KIND[i]))
        for part, into in zip(_parts(got), results):
            assert type(part) in (np.float64, tavrix.Status)
            into.append(part)
    return [np.array(r, dtype=np.uint8 if isinstance(r[0], tavrix.Status) else np.float64) for r in results]


INPUTS = {"Series aligned by label": _series, "DataFrame": _frame, "masked array": _masked,
          "out= and where=": _out, "nullable dtypes": _nullable,
          "pandas arrays": _pandas_arrays, "dask.array": _dask, "xarray": _xarray,
          "xarray Dataset": _xarray_dataset,
          "scalars": _scalars}
FUNCTIONS = {
    "implied_volatility": tavrix.implied_volatility,
    "implied_volatility with its status": lambda *a, **k: tavrix.implied_volatility(*a, return_status=True, **k),
    "price": tavrix.price,
    "greeks": tavrix.greeks,
}


@pytest.mark.filterwarnings("ignore::tavrix.RateUnitWarning")
@pytest.mark.parametrize("function", FUNCTIONS, ids=list(FUNCTIONS))
@pytest.mark.parametrize("kind", INPUTS, ids=list(INPUTS))
def test_each_kind_of_input_keeps_its_kind_and_gives_the_arrays_numbers(kind, function):
    call = FUNCTIONS[function]
    first = PRICE if function.startswith("implied") else VOLATILITY
    want = _plain(call, first)
    got = INPUTS[kind](call, first)
    assert len(got) == len(want)
    for g, w in zip(got, want):
        if kind == "masked array":
            g, w = np.delete(g, 1), np.delete(w, 1)
        assert_same_bits(np.asarray(g, dtype=w.dtype), w)


def test_no_answer_is_nan_unless_the_search_result_is_asked_for():
    iv, status = tavrix.implied_volatility(PRICE, TERMS["spot"], TERMS["strike"], TERMS["rate"], TERMS["days"],
                                           kind=KIND, return_status=True)
    assert list(status) == [tavrix.OK, tavrix.OK, tavrix.BELOW_RANGE, tavrix.ABOVE_RANGE]
    assert np.isfinite(iv[:2]).all() and np.isnan(iv[2:]).all()
    raw = tavrix.implied_volatility(PRICE, TERMS["spot"], TERMS["strike"], TERMS["rate"], TERMS["days"],
                                    kind=KIND, raw=True)
    assert_same_bits(raw[:2], iv[:2])
    # The calculator's numbers where the price determines none: a put
    # priced 0 ends its bisection wherever the pricer's noise steers it,
    # far from either end, a NaN price near the top.
    assert 1 < raw[2] < 499 and raw[3] == pytest.approx(500, abs=0.01)
    # A NaN among the terms gives NaN, whatever the status says.
    for name in ("spot", "strike", "rate", "days"):
        terms = dict(TERMS, **{name: np.nan})
        assert np.isnan(tavrix.implied_volatility(17.54, *terms.values())).all()


def test_series_of_a_shuffled_frame_give_each_row_its_own_answer():
    rng = np.random.default_rng(2)
    rows = 2000
    frame = pd.DataFrame({"price": rng.uniform(1, 30, rows), "strike": rng.uniform(200, 320, rows),
                          "type": rng.choice(["call", "put"], rows)})
    want = tavrix.implied_volatility(frame["price"].to_numpy(), 263.95, frame["strike"].to_numpy(), 2.5, 17,
                                     kind=frame["type"].to_numpy(), raw=True)
    shuffled = frame.sample(frac=1, random_state=3)
    got = tavrix.implied_volatility(shuffled["price"], 263.95, frame["strike"], 2.5, 17,
                                    kind=frame["type"].sample(frac=1, random_state=4), raw=True)
    assert_same_bits(got.sort_index().to_numpy(), want)
    # A label one argument lacks has no answer.
    short = tavrix.implied_volatility(frame["price"], 263.95, frame["strike"].iloc[1:], 2.5, 17,
                                      kind=frame["type"].iloc[:-1])
    assert np.isnan(short.iloc[0]) and np.isnan(short.iloc[-1]) and short.index.equals(frame.index)


@pytest.mark.parametrize("rates, warns, percent", [
    (0.0034, True, 0.34), ([0.01, 0.02, -0.001], True, None), (2.5, False, 2.5), (0.34, False, 0.34), ([0.3, 0.07], False, None), ([0.05, 0.09], True, None),
    (0.0, False, 0.0), ([0.0, np.nan], False, None),
])
def test_rates_that_look_like_decimals_are_warned_of(rates, warns, percent):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        tavrix.implied_volatility(17.54, 263.95, 250, rates, 17)
    assert [w.category for w in caught] == ([tavrix.RateUnitWarning] if warns else [])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        tavrix.implied_volatility(17.54, 263.95, 250, rates, 17, rate_unit="percent")
        if percent is not None:
            decimal = tavrix.implied_volatility(17.54, 263.95, 250, np.float64(percent) / 100, 17,
                                                rate_unit="decimal")
            assert decimal == pytest.approx(tavrix.implied_volatility(17.54, 263.95, 250, percent, 17,
                                                                      rate_unit="percent"), abs=1e-3)


def test_threads_beyond_the_cores_are_taken_down_to_them():
    inputs = (np.full(50_000, 17.54), 263.95, 250, 2.5, 17)
    want = tavrix.implied_volatility(*inputs, threads=1)
    for threads in (10_000, 2**40, 2**70):
        with pytest.warns(RuntimeWarning, match=r"^threads=\d+ is more than the \d+ cores .*: using \d+$"):
            got = tavrix.implied_volatility(*inputs, threads=threads)
        assert_same_bits(got, want)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        tavrix.implied_volatility(*inputs, threads=1)


def test_an_array_being_read_cannot_be_resized_by_another_thread():
    # Resizing frees the memory the threads read while the interpreter's
    # lock is let go; NumPy refuses to while the call holds the array (and
    # the array a view's memory belongs to), even with refcheck=False.
    prices = np.full(3_000_000, 17.54)
    base = np.full(6_000_000, 263.95)
    spots = base[::2]
    calling, outcomes = threading.Event(), []

    def resize():
        calling.wait()
        deadline = time.monotonic() + 0.05
        while weakref.getweakrefcount(prices) == 0 and time.monotonic() < deadline:
            pass
        for array in (prices, base):
            try:
                array.resize(10, refcheck=False)
                outcomes.append("resized")
            except ValueError as error:
                outcomes.append(str(error))

    other = threading.Thread(target=resize)
    other.start()
    calling.set()
    got = tavrix.implied_volatility(prices, spots, 250, 2.5, 17, threads=2)
    other.join()
    assert len(outcomes) == 2 and all(o.startswith("cannot resize") for o in outcomes), outcomes
    assert_same_bits(got, np.full(3_000_000, tavrix.implied_volatility(17.54, 263.95, 250, 2.5, 17)))
    # Once the call is over the arrays are the caller's again.
    prices.resize(10, refcheck=False)
    assert prices.shape == (10,)


def test_messages_say_what_was_given():
    with pytest.raises(TypeError, match=r"^kind must be .* not None$"):
        tavrix.implied_volatility(17.54, 263.95, 250, 2.5, 17, kind=None)
    assert_same_bits(np.array([tavrix.implied_volatility(17.54, 263.95, 250, 2.5, [2**70, 17], raw=True)]),
                     np.array([tavrix.implied_volatility(17.54, 263.95, 250, 2.5, [float(2**70), 17], raw=True)]))
    with pytest.raises(ValueError, match=r"^kind at label 'b' \(row 1\) must be .* not 'x'$"):
        tavrix.implied_volatility(17.54, 263.95, 250, 2.5, 17, kind=pd.Series(["c", "x"], index=["a", "b"]))


def test_texts_of_a_series_keep_its_index():
    iv, status = tavrix.implied_volatility(pd.Series([17.54, 0.0], index=["x", "y"]), 263.95, 250, 2.5, 17,
                                           return_status=True)
    texts = tavrix.format_percent(iv)
    assert isinstance(texts, pd.Series) and list(texts.items()) == [("x", "38.96%"), ("y", "nan%")]
    statuses = tavrix.status_text(status)
    assert isinstance(statuses, pd.Series) and list(statuses.items()) == [("x", "ok"), ("y", "below_range")]
