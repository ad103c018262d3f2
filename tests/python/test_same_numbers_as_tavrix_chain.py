"""The array functions give what tavrix-chain writes for the same rows: its
volatilities to the bit, its status texts, and with --greeks its greeks in
its units, to the bit, for every row it can read; by either method, as
method= and --method name it."""

import io
import os
import subprocess

import numpy as np
import pandas as pd
import pytest

import tavrix
from conftest import GREEKS, assert_same_bits

COLUMNS = ("type", "price", "spot", "strike", "rate", "days", "dividend")


@pytest.fixture(scope="module", params=["calculator", "exact"])
def written_and_read(request, options_and_answers, tmp_path_factory):
    """The generated options as a CSV file (each double as the shortest text
    that reads back to it), tavrix-chain's output for it as text, and the
    rows it could read."""
    options, _ = options_and_answers
    frame = pd.DataFrame({"type": np.where(options["put"] == 1, "put", "call"),
                          **{name: options[name] for name in COLUMNS[1:]}})
    path = tmp_path_factory.mktemp("chain") / "options.csv"
    frame.to_csv(path, index=False)
    program = os.environ.get("TAVRIX_CHAIN")
    if not program:
        pytest.fail("TAVRIX_CHAIN must name the tavrix-chain program of the build")
    method = request.param
    out = subprocess.run([program, "-q", "--greeks", "--method", method, str(path)], capture_output=True, check=True,
                         timeout=120).stdout
    written = pd.read_csv(io.BytesIO(out), dtype=str, keep_default_na=False)
    read = ~written["status"].str.startswith("error")
    # Out-of-range inputs are its row errors; most rows are read.
    assert read.sum() > 0.8 * len(frame)
    return ({name: options[name][read.to_numpy()] for name in options}, written[read].reset_index(drop=True),
            method)


def _numbers(texts):
    return texts.replace("", "nan").astype(np.float64).to_numpy()


def test_volatilities_and_statuses_are_tavrix_chains(written_and_read):
    options, written, method = written_and_read
    iv, status = tavrix.implied_volatility(options["price"], options["spot"], options["strike"], options["rate"],
                                           options["days"], kind=options["put"] == 0, dividend=options["dividend"],
                                           return_status=True, raw=True, method=method)
    assert_same_bits(iv, _numbers(written["iv"]), options)
    assert list(tavrix.status_text(status)) == list(written["status"])
    # Where the exact method has no volatility (NaN), tavrix-chain writes no text.
    texts = np.where(np.isnan(iv), "", tavrix.format_percent(iv))
    assert list(texts) == list(written["iv_text"])
    assert set(written["status"]) == {"ok", "below_range", "above_range"}


def test_greeks_at_the_volatility_are_tavrix_chains_where_it_writes_them(written_and_read):
    options, written, method = written_and_read
    iv = _numbers(written["iv"])
    greeks = tavrix.greeks(iv, options["spot"], options["strike"], options["rate"], options["days"],
                           kind=options["put"] == 0, dividend=options["dividend"], method=method)
    # Its greek columns are the tuple's fields, in their order.
    assert list(written.columns[-5:]) == list(tavrix.Greeks._fields) == list(GREEKS)
    ok = (written["status"] == "ok").to_numpy()
    for name in GREEKS:
        assert (written[name][~ok] == "").all(), name
        assert_same_bits(getattr(greeks, name)[ok], _numbers(written[name][ok]))
