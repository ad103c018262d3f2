"""tavrix.chain on pandas frames: the columns, values and messages of
tavrix-chain for the same table, byte for byte once written, whatever the
frame's dtypes and index, and never an exception for a bad row."""

import datetime
import os
import subprocess
import warnings

import numpy as np
import pandas as pd
import pytest

import tavrix
from conftest import LONG_CALL_ROWS_DIVISOR, assert_same_bits, run_beside_a_busy_thread

SHARED = dict(spot=263.95, rate=0.34)
DEFAULT_IV = 39.97917175292969


def tavrix_chain(path, *arguments):
    """tavrix-chain's output and standard error for the file."""
    program = os.environ.get("TAVRIX_CHAIN")
    if not program:
        pytest.fail("TAVRIX_CHAIN must name the tavrix-chain program of the build")
    run = subprocess.run([program, "-q", *arguments, str(path)], capture_output=True, check=False)
    return run.returncode, run.stdout, run.stderr.decode()


def generated_chain(count=3000, seed=3):
    """A broker-style chain as text: symbols, bid/ask/last, an expiry, and
    now and then a field a real export gets wrong."""
    rng = np.random.default_rng(seed)
    spot = 263.95
    strikes = np.round(spot * rng.uniform(0.5, 1.5, count), 0)
    puts = rng.random(count) < 0.5
    days = rng.integers(0, 400, count)
    expiry = pd.Timestamp("2027-01-15") + pd.to_timedelta(days, unit="D")
    volatility = rng.uniform(10, 150, count)
    model = tavrix.price(volatility, spot, strikes, 0.34, np.maximum(days, 0) + 0.0, kind=~puts)
    half = np.maximum(0.01, 0.03 * model)
    rows = []
    for i in range(count):
        bid, ask = max(model[i] - half[i], 0.0), model[i] + half[i]
        if i % 17 == 0:
            bid = 0.0
        cells = [
            f"BRNX{expiry[i]:%y%m%d}{'P' if puts[i] else 'C'}{int(strikes[i] * 1000):08d}",
            f"{expiry[i]:%Y-%m-%d}", "P" if puts[i] else "C", f"{strikes[i]:g}",
            f"{bid:.2f}", f"{ask:.2f}", f"{model[i]:.2f}", str(rng.integers(0, 5000)),
        ]
        if i % 41 == 0:
            cells[6] = "9.8O"
        if i % 43 == 0:
            cells[4], cells[5] = cells[5], cells[4]
        if i % 47 == 0:
            cells[4] = ""
        if i % 53 == 0:
            cells[0] = "BRNX27011"
        if i % 59 == 0:
            cells[7] = '"a note, with a comma"'
        rows.append(",".join(cells))
    return "Contract,Expiration,Call/Put,Strike,Bid,Ask,Last,Volume\n" + "\n".join(rows) + "\n"


# The same run as tavrix-chain's options and as tavrix.chain's arguments.
RUNS = [
    ("every quote with greeks",
     ["--column", "symbol=Contract", "--column", "price=Last", "--quote", "bid,mid,ask,price", "--greeks",
      "--spot", "263.95", "--rate", "0.34", "--as-of", "2027-01-15"],
     dict(columns={"symbol": "Contract", "price": "Last"}, quote=["bid", "mid", "ask", "price"], greeks=True,
          as_of="2027-01-15", **SHARED)),
    ("columns by their headers, the mid by default",
     ["--column", "type=Call/Put", "--column", "expiry=Expiration", "--dividend", "1.5",
      "--spot", "263.95", "--rate", "0.34", "--as-of", "20270115"],
     dict(columns={"type": "Call/Put", "expiry": "Expiration"}, dividend=1.5, as_of="20270115", **SHARED)),
    ("the exact method, every quote with greeks",
     ["--method", "exact", "--column", "symbol=Contract", "--column", "price=Last", "--quote", "bid,mid,ask,price",
      "--greeks", "--dividend", "1.5", "--spot", "263.95", "--rate", "0.34", "--as-of", "2027-01-15"],
     dict(method="exact", columns={"symbol": "Contract", "price": "Last"}, quote=["bid", "mid", "ask", "price"],
          greeks=True, dividend=1.5, as_of="2027-01-15", **SHARED)),
]


@pytest.mark.parametrize("name, options, arguments", RUNS, ids=[run[0] for run in RUNS])
def test_a_frame_read_as_text_and_written_gives_tavrix_chains_bytes(tmp_path, name, options, arguments):
    path = tmp_path / "chain.csv"
    path.write_text(generated_chain())
    status, want, _ = tavrix_chain(path, *options)
    assert status == 0
    frame = pd.read_csv(path, dtype=str, keep_default_na=False)
    got = tavrix.chain(frame, **arguments).to_csv(index=False).encode()
    assert got == want


def test_numeric_columns_give_the_volatilities_of_their_text_to_the_bit(tmp_path, options_and_answers):
    options, answers = options_and_answers
    frame = pd.DataFrame({
        "type": np.where(options["put"] == 1, "put", "call"),
        "price": options["price"], "spot": options["spot"], "strike": options["strike"],
        "rate": options["rate"], "days": options["days"], "dividend": options["dividend"]})
    numbers = tavrix.chain(frame, threads=3)
    # Every row the calculator accepts is solved with the search's bits.
    ok = ~numbers["status"].str.startswith("error")
    assert ok.sum() > len(frame) // 2
    assert_same_bits(numbers["iv"][ok].to_numpy(), answers["batch"][ok.to_numpy()])
    # Written out and read back as text, the frame gives the same columns.
    path = tmp_path / "numbers.csv"
    frame.to_csv(path, index=False)
    text = tavrix.chain(pd.read_csv(path, dtype=str, keep_default_na=False))
    for column in ("iv", "iv_text", "status"):
        pd.testing.assert_series_equal(text[column], numbers[column])
    # And tavrix-chain's own text of each volatility reads back to those bits.
    status, out, _ = tavrix_chain(path)
    assert status == 0
    chain = pd.read_csv(__import__("io").BytesIO(out), dtype=str, keep_default_na=False)
    written = chain["iv"].replace("", "nan").astype(np.float64).to_numpy()
    # But for the negative rates, which tavrix-chain refuses and a frame may
    # hold: there the frame's rows are solved as their other fields allow.
    negative = (options["rate"] < 0) & (options["rate"] >= -100)
    assert negative.any() and np.isnan(written[negative]).all()
    assert not numbers["status"][negative].str.startswith("error: rate").any()
    assert_same_bits(written[~negative], numbers["iv"].to_numpy()[~negative])


def test_bad_fields_are_row_errors_as_in_the_csv_whatever_the_dtype():
    frame = pd.DataFrame({
        "type": ["call", "put", None, "call", "straddle", "c"],
        "price": ["17.54", 3.10, "17.54", "9.8O", "1", np.nan],
        "spot": np.array([263.95] * 6, dtype=np.float32).astype(np.float64),
        "strike": np.array([250] * 6, dtype=np.int32),
        "rate": pd.array([0.34] * 6, dtype="Float64"),
        "days": pd.array([17, 17, 17, 17, 17, None], dtype="Int64"),
    }, index=pd.Index(["a", "b", "a", "c", "d", "e"], name="key"))
    result = tavrix.chain(frame)
    assert list(result.columns) == list(frame.columns) + ["iv", "iv_text", "status"]
    assert result.index.equals(frame.index)
    pd.testing.assert_frame_equal(result[frame.columns], frame)
    assert result["iv"].dtype == np.float64
    assert result["iv"].iloc[0] == DEFAULT_IV
    assert result["iv_text"].iloc[0] == "39.98%"
    assert list(result["status"]) == [
        "ok", "ok", 'error: type "" is not call, put, c or p', 'error: price "9.8O" is not a number',
        'error: type "straddle" is not call, put, c or p', 'error: price "" is not a number']
    assert np.isnan(result["iv"].iloc[2]) and result["iv_text"].iloc[2] == ""


def test_dates_symbols_and_a_column_of_the_same_name_as_an_added_one_refused_or_suffixed():
    frame = pd.DataFrame({
        "iv": ["mine", "mine"],
        "symbol": ["BRNX270115C00250000", "BRNX270115P00250000"],
        "price": [17.54, 3.10],
        "as_of": pd.to_datetime(["2026-12-29", "2026-12-29"]),
    }, index=[10, 10])
    with pytest.raises(ValueError, match=r"^the frame already has a column 'iv', a name tavrix.chain adds "
                                         r"\(iv, iv_text, status\): rename or drop it, or give suffix="):
        tavrix.chain(frame, spot=263.95, rate="0.34")
    result = tavrix.chain(frame, spot=263.95, rate="0.34", suffix="_tavrix")
    assert list(result.columns) == ["iv", "symbol", "price", "as_of", "iv_tavrix", "iv_text_tavrix", "status_tavrix"]
    assert result.iloc[:, 4].iloc[0] == DEFAULT_IV
    assert list(result.index) == [10, 10]
    expiry = tavrix.chain(frame.drop(columns=["symbol", "iv"]).assign(type="call", strike=250,
                                                              expiry=[pd.Timestamp("2027-01-15").date()] * 2),
                          spot=263.95, rate=0.34)
    assert expiry.iloc[0, -3] == DEFAULT_IV


def test_day_and_month_in_digits_are_read_in_the_order_given_and_refused_without_one(tmp_path):
    iso = pd.read_csv(__import__("io").StringIO(generated_chain(count=600)), dtype=str, keep_default_na=False)
    expiry = pd.to_datetime(iso["Expiration"])
    us = iso.assign(Expiration=expiry.dt.strftime("%m/%d/%Y"))
    path = tmp_path / "us.csv"
    us.to_csv(path, index=False)
    mapping = {"type": "Call/Put", "expiry": "Expiration"}
    # tavrix-chain's bytes, and the days the dates give written year first.
    status, want, _ = tavrix_chain(path, "--column", "type=Call/Put", "--column", "expiry=Expiration",
                                   "--date-order", "mdy", "--as-of", "01/15/2027", "--spot", "263.95", "--rate", "0.34")
    assert status == 0
    read = tavrix.chain(us, columns=mapping, date_order="mdy", as_of="01/15/2027", **SHARED)
    assert read.to_csv(index=False).encode() == want
    plain = tavrix.chain(iso, columns=mapping, as_of="2027-01-15", **SHARED)
    for column in ("iv", "iv_text", "status"):
        assert list(read[column].astype(str)) == list(plain[column].astype(str))
    assert (plain["status"] == "ok").sum() > len(plain) // 2
    european = iso.assign(Expiration=expiry.dt.strftime("%d.%m.%Y"))
    read = tavrix.chain(european, columns=mapping, date_order="dmy", as_of=datetime.date(2027, 1, 15), **SHARED)
    assert list(read["status"]) == list(plain["status"])
    # Without an order, every row is refused and says how to give one.
    refused = tavrix.chain(us, columns=mapping, as_of="2027-01-15", **SHARED)["status"]
    assert refused.str.startswith('error: expiry "').all()
    assert refused.str.endswith(", or give --date-order mdy or dmy").all()
    with pytest.raises(ValueError, match=r'date_order must be "mdy" \(month/day/year\) or "dmy" \(day/month/year\), '
                                         r"not 'ymd'"):
        tavrix.chain(us, columns=mapping, date_order="ymd", as_of="2027-01-15", **SHARED)


def test_an_empty_frame_gives_the_added_columns_and_no_rows():
    frame = pd.DataFrame({name: pd.Series([], dtype=object) for name in ("type", "bid", "ask", "spot", "strike",
                                                                          "rate", "days")})
    result = tavrix.chain(frame, quote="bid,ask", greeks=True)
    assert len(result) == 0
    assert list(result.columns)[7:] == [f"{name}_{quote}" for quote in ("bid", "ask")
                                        for name in ("iv", "iv_text", "status", "delta", "gamma", "vega", "theta",
                                                     "rho")]
    assert result["iv_bid"].dtype == np.float64 and result["delta_ask"].dtype == np.float64


FRAME = pd.DataFrame({"type": ["call"], "price": [17.54], "spot": [263.95], "strike": [250.0], "rate": [0.34],
                      "days": [17]})


# Frames and arguments tavrix-chain refuses too, and the message naming the
# keyword arguments and the frame's columns.
@pytest.mark.parametrize("frame, arguments, options, message", [
    (FRAME.drop(columns="days"), {}, [],
     'no column named days; the frame has 5 columns: "type", "price", "spot", "strike", "rate"; add one, or give '
     'days= for every row'),
    (FRAME, dict(spot=100), ["--spot", "100"], "spot is both a column and spot=; give one of them"),
    (FRAME, dict(columns={"strikes": "strike"}), ["--column", "strikes=strike"],
     "columns={'strikes': 'strike'}: there is no field \"strikes\"; the fields are type, price, bid, ask, spot, "
     "strike, rate, dividend, days, expiry, symbol and as_of"),
    (FRAME, dict(columns={"price": "Close"}), ["--column", "price=Close"],
     "no column named \"Close\", which columns={'price': 'Close'} names; the frame has 6 columns: \"type\", "
     "\"price\", \"spot\", \"strike\", \"rate\", \"days\"; give the name as the frame has it (case aside)"),
    (FRAME, dict(quote="bid,last"), ["--quote", "bid,last"], 'quote="bid,last": "last" is not price, bid, ask or mid'),
    (FRAME, dict(days=5001), ["--days", "5001"], "days=5001 is outside 0 to 5000"),
    (FRAME.drop(columns="days"), dict(expiry="2027-01-15"), ["--expiry", "2027-01-15"],
     "expiry dates need the date the days are counted from: give as_of=, or an as_of column"),
], ids=["missing column", "a column and an argument", "unknown field", "no such header", "unknown quote",
        "a value out of range", "an expiry without an as-of date"])
def test_frame_faults_raise_value_error_naming_the_arguments(tmp_path, frame, arguments, options, message):
    path = tmp_path / "frame.csv"
    frame.to_csv(path, index=False)
    status, _, _ = tavrix_chain(path, *options)
    assert status == 2
    with pytest.raises(ValueError) as raised:
        tavrix.chain(frame, **arguments)
    assert str(raised.value) == message


@pytest.mark.parametrize("arguments, error", [
    (dict(greeks="yes"), "greeks must be True or False"),
    (dict(spot=[1, 2]), "spot must be a number or text"),
    (dict(as_of=True), "as_of must be a number or text"),
    (dict(columns=["type=kind"]), "columns must be a dict"),
    (dict(quote=5), "quote must be text or a list of text"),
    (dict(date_order=1), "date_order must be text"),
])
def test_arguments_of_the_wrong_type_raise_type_error(arguments, error):
    with pytest.raises(TypeError, match=error):
        tavrix.chain(FRAME, **arguments)
    with pytest.raises(TypeError, match="frame must be a pandas DataFrame"):
        tavrix.chain(FRAME.to_dict())


def test_threads_change_nothing_and_other_python_threads_run_meanwhile():
    frame = pd.concat([FRAME] * (300000 // LONG_CALL_ROWS_DIVISOR), ignore_index=True)
    frame["price"] = np.round(np.linspace(13, 40, len(frame)), 2)
    many = tavrix.chain(frame, threads=4, greeks=True)
    # Held through the rows, the interpreter's lock would stop this thread
    # for about the call's time; it is held only to hand the columns over and
    # to make the texts.
    result, duration, steps, longest = run_beside_a_busy_thread(
        lambda: tavrix.chain(frame, threads=1, greeks=True))
    pd.testing.assert_frame_equal(result, many)
    assert duration > 0.1, "the call must be long enough to show a pause"
    assert steps > 1000 and longest < duration / 3, (steps, longest, duration)


def test_narrow_floats_bytes_and_long_integers_read_as_written(tmp_path):
    # float32 and float16 columns are read as the text to_csv writes for
    # them (44.13), bytes as the text they hold, integers beyond 2**53 as
    # their digits: what tavrix-chain reads from the frame's CSV.
    rng = np.random.default_rng(8)
    count = 400
    frame = pd.DataFrame({"type": rng.choice(["call", "put"], count),
                          "price": np.round(rng.uniform(0.5, 60, count), 2).astype(np.float32),
                          "spot": np.float16(263.95), "strike": np.round(rng.uniform(200, 320, count)),
                          "rate": 0.34, "days": rng.integers(1, 90, count)})
    frame.loc[3, "price"] = np.nan
    texts = frame.assign(strike=frame["strike"].astype(object))
    texts.loc[5, "strike"] = 2**53 + 1
    texts.loc[7, "strike"] = "-2.5e3"
    for table in (frame, frame.astype({"price": np.float16}), texts):
        path = tmp_path / "frame.csv"
        table.to_csv(path, index=False, lineterminator="\n")
        status, written, _ = tavrix_chain(path)
        assert status in (0, 1)
        assert tavrix.chain(table).to_csv(index=False, lineterminator="\n").encode() == written
    # to_csv writes bytes as their repr, b'25x'; tavrix.chain reads them as
    # the text they hold.
    texts.loc[6, "strike"] = b"25x"
    result = tavrix.chain(texts)
    assert result.loc[5, "status"] == "error: strike 9007199254740993 is outside 0 to 100000"
    assert result.loc[6, "status"] == 'error: strike "25x" is not a number'
    long = pd.DataFrame({"type": ["call"], "price": [17.54], "spot": [263.95], "strike": [2**53 + 1],
                         "rate": [0.34], "days": [17]})
    assert tavrix.chain(long)["status"].iloc[0] == "error: strike 9007199254740993 is outside 0 to 100000"


def test_boolean_and_categorical_type_columns_name_the_kind():
    want = tavrix.chain(pd.DataFrame({"type": ["call", "put"], "price": [17.54, 3.10], "strike": [250, 250]}),
                        spot=263.95, rate=0.34, days=17)
    for kinds in ([True, False], pd.Categorical(["call", "put"]), pd.array([True, False], dtype="boolean")):
        frame = pd.DataFrame({"type": kinds, "price": [17.54, 3.10], "strike": [250, 250]})
        got = tavrix.chain(frame, spot=263.95, rate=0.34, days=17)
        assert got["type"].dtype == frame["type"].dtype
        assert_same_bits(got["iv"].to_numpy(), want["iv"].to_numpy())
        assert list(got["status"]) == ["ok", "ok"]


def test_negative_rates_are_taken_as_the_array_functions_take_them():
    # tavrix-chain keeps the calculator's 0 to 100; a frame may hold the
    # rates of the years they were negative, down to -100.
    kinds, prices = ["call", "put", "call", "call"], [17.54, 3.10, 17.54, 17.54]
    rates = [-0.5, -99.5, -150.0, 0.34]
    want = tavrix.implied_volatility(prices[:2], 263.95, 250, rates[:2], 17, kind=kinds[:2], raw=True)
    frame = pd.DataFrame({"type": kinds, "price": prices, "rate": rates})
    for table in (frame, frame.astype({"rate": str})):
        got = tavrix.chain(table, spot=263.95, strike=250, days=17)
        assert_same_bits(got["iv"].to_numpy()[:2], want)
        assert list(got["status"]) == ["ok", "ok", "error: rate -150.0 is outside -100 to 100", "ok"]
    shared = tavrix.chain(frame.drop(columns="rate").iloc[:1], spot=263.95, strike=250, days=17, rate=-0.5)
    assert shared["iv"].iloc[0] == want[0]
    with pytest.raises(ValueError, match=r"^rate=-150 is outside -100 to 100$"):
        tavrix.chain(frame.drop(columns="rate"), spot=263.95, strike=250, days=17, rate=-150)


@pytest.mark.parametrize("rates, arguments, warned", [
    ([0.0034, 0.0034], {}, "every rate of the column 'rate' is below 0.1 (the first is 0.0034)"),
    (["0.05", "x"], {}, "every rate of the column 'rate' is below 0.1 (the first is 0.05)"),
    ([0.04, 0.045], {"columns": {"rate": "Rf"}}, "every rate of the column 'Rf' is below 0.1"),
    (None, {"rate": "0.04"}, "rate=0.04 is below 0.1"),
    (None, {"rate": 0.04}, "rate=0.04 is below 0.1"),
    ([0.34, 0.01], {}, None),
    ([0.0, 0.0], {}, None),
    (None, {"rate": 2.5}, None),
])
def test_rates_that_look_like_decimals_are_warned_of_and_read_as_given(rates, arguments, warned):
    frame = pd.DataFrame({"type": ["call", "put"], "price": [17.54, 3.10]})
    if rates is not None:
        frame["Rf" if "columns" in arguments else "rate"] = rates
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        got = tavrix.chain(frame, spot=263.95, strike=250, days=17, **arguments)
    messages = [str(w.message) for w in caught if w.category is tavrix.RateUnitWarning]
    assert len(messages) == (1 if warned else 0) and all(m.startswith(warned) for m in messages)
    # A warning only: the rows read as tavrix-chain reads them.
    given = rates if rates is not None else [arguments["rate"]] * 2
    numbers = pd.to_numeric(pd.Series(given), errors="coerce").to_numpy()
    want = tavrix.implied_volatility([17.54, 3.10], 263.95, 250, numbers, 17, kind=["call", "put"], raw=True,
                                     rate_unit="percent")
    ok = ~np.isnan(numbers)
    assert_same_bits(got["iv"].to_numpy()[ok], want[ok])
