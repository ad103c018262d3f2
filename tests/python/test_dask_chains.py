"""The Dask example, examples/dask_chains.py, run as a user runs it: on a
cluster of three worker processes it starts itself, and against a scheduler
and two workers started as separate processes. What it writes is, byte for
byte, what tavrix-chain writes for the same rows."""

import os
import pathlib
import subprocess
import sys

import pytest
from distributed import Client

from dask_processes import scheduler_and_workers

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
sys.path.insert(0, str(EXAMPLES))
import broker_chain  # noqa: E402  (from the examples folder)

# A broker's files as they come, and what the reader knows beside them.
OPTIONS = ["--spot", "263.95", "--rate", "4.1", "--dividend", "0.6", "--as-of", "2026-12-18",
           "--column", "type=Call/Put", "--column", "expiry=Expiration", "--quote", "bid,mid,ask", "--greeks"]
# Seconds the example may take: starting a cluster is about one.
RUN_SECONDS = 120


@pytest.fixture(scope="module")
def chains(tmp_path_factory):
    """A folder with one file per expiry of the sample chain, a row in one of
    them that cannot be read, and the same rows in one file; and
    tavrix-chain's output for those rows."""
    folder = tmp_path_factory.mktemp("chains")
    lines = list(broker_chain.rows())
    header, body = lines[0], lines[1:]
    fields = body[7].split(",")
    fields[3] = "19O.00"
    body[7] = ",".join(fields)
    expiries = sorted({line.split(",")[1] for line in body})
    for expiry in expiries:
        (folder / f"brnx-{expiry}.csv").write_text(header + "".join(l for l in body if l.split(",")[1] == expiry))
    whole = folder / "all" / "brnx.csv"
    whole.parent.mkdir()
    whole.write_text(header + "".join(sorted(body, key=lambda l: l.split(",")[1])))
    expected = subprocess.run([os.environ["TAVRIX_CHAIN"], "--quiet", *OPTIONS, str(whole)], check=True,
                              capture_output=True, timeout=RUN_SECONDS).stdout
    assert b"error: strike" in expected and expected.count(b",ok,") > 100
    return folder, whole, expected


def _run_example(*arguments):
    done = subprocess.run([sys.executable, str(EXAMPLES / "dask_chains.py"), *OPTIONS, *arguments],
                          capture_output=True, text=True, timeout=RUN_SECONDS)
    assert done.returncode == 0, done.stderr


def _joined(parts):
    """The parts' rows in order, under the first part's header."""
    texts = [part.read_bytes() for part in parts]
    headers = {text.split(b"\n", 1)[0] for text in texts}
    assert len(headers) == 1
    return texts[0].split(b"\n", 1)[0] + b"\n" + b"".join(text.split(b"\n", 1)[1] for text in texts)


def _assert_same_bytes(got, expected):
    if got != expected:
        got_lines, expected_lines = got.split(b"\n"), expected.split(b"\n")
        first = next((i for i, (a, b) in enumerate(zip(got_lines, expected_lines)) if a != b),
                     min(len(got_lines), len(expected_lines)))
        pytest.fail(f"{len(got_lines)} lines against tavrix-chain's {len(expected_lines)}; line {first + 1} is\n"
                    f"{got_lines[first:first + 1]}, not\n{expected_lines[first:first + 1]}")


def test_a_folder_of_chains_on_three_local_worker_processes(chains, tmp_path):
    folder, _, expected = chains
    # Small blocks, so that each file is several partitions.
    _run_example("--local-workers", "3", "--blocksize", "2kB", str(folder / "*.csv"), str(tmp_path / "out"))
    parts = sorted((tmp_path / "out").iterdir())
    assert len(parts) > len(list(folder.glob("*.csv"))), [p.name for p in parts]
    _assert_same_bytes(_joined(parts), expected)


def test_one_large_file_in_blocks_on_a_scheduler_and_two_workers(chains, tmp_path):
    _, whole, expected = chains
    with scheduler_and_workers(tmp_path / "cluster", workers=2) as address:
        _run_example("--scheduler", address, "--blocksize", "4kB", "--single-file", str(whole),
                     str(tmp_path / "result.csv"))
        # The file's blocks were solved on both workers.
        with Client(address, timeout=30) as client:
            executed = client.run(lambda dask_worker: dask_worker.state.executed_count)
    assert len(executed) == 2 and min(executed.values()) > 0, executed
    _assert_same_bytes((tmp_path / "result.csv").read_bytes(), expected)
