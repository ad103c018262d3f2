"""The Dask example, examples/dask_chains.py, run as a user runs it: on a
cluster of three worker processes it starts itself, and against a scheduler
and two workers started as separate processes. What it writes is, byte for
byte, what tavrix-chain writes for the same rows, also when a worker dies
while it writes; and the cluster it starts is reachable from this machine
only."""

import os
import pathlib
import signal
import subprocess
import sys
import threading
import time

import psutil
import pytest
from distributed import Client

from dask_processes import scheduler_and_workers

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
sys.path.insert(0, str(EXAMPLES))
import broker_chain  # noqa: E402  (from the examples folder)
import dask_chains  # noqa: E402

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


def _kill_a_writer(root, under, after, killed, stop):
    """Kills, with SIGKILL, the first process under `root` (a child of it)
    seen with a CSV file below the folder `under` open for writing and not
    empty, once `after` bytes of CSV are there: a worker in the middle of
    writing, not at the start of the first part. Its pid and the file go
    into `killed`."""
    while not stop.is_set():
        try:
            children = psutil.Process(root).children(recursive=True)
            written = sum(p.stat().st_size for p in pathlib.Path(under).rglob("*.csv"))
        except (psutil.NoSuchProcess, FileNotFoundError):
            time.sleep(0.002)
            continue
        for child in children if written >= after else []:
            try:
                writing = [f.path for f in child.open_files()
                           if f.path.startswith(str(under)) and f.path.endswith(".csv") and f.mode != "r"
                           and os.path.getsize(f.path) > 0]
            except (psutil.NoSuchProcess, psutil.AccessDenied, FileNotFoundError):
                continue
            if writing:
                child.send_signal(signal.SIGKILL)
                killed.append((child.pid, writing[0]))
                return
        time.sleep(0.002)


def test_one_file_holds_each_row_once_when_a_worker_dies_while_it_writes(chains, tmp_path):
    # Enough rows that writing a partition takes a while, in a few
    # partitions, so a worker is caught with its part half written.
    _, whole, _ = chains
    header, body = whole.read_text().split("\n", 1)
    big = tmp_path / "big.csv"
    big.write_text(header + "\n" + body * 400)
    expected = subprocess.run([os.environ["TAVRIX_CHAIN"], "--quiet", *OPTIONS, str(big)], check=True,
                              capture_output=True, timeout=RUN_SECONDS).stdout
    out = tmp_path / "out"
    out.mkdir()
    example = subprocess.Popen([sys.executable, str(EXAMPLES / "dask_chains.py"), *OPTIONS, "--local-workers", "2",
                                "--blocksize", "2MB", "--single-file", str(big), str(out / "result.csv")],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    killed, stop = [], threading.Event()
    # A third of the way: several parts are done by then, and the writing
    # of one has begun.
    killer = threading.Thread(target=_kill_a_writer, args=(example.pid, out, len(expected) // 3, killed, stop))
    killer.start()
    try:
        _, errors = example.communicate(timeout=RUN_SECONDS)
    finally:
        stop.set()
        killer.join()
        if example.poll() is None:
            example.kill()
    assert killed, "no worker was seen writing"
    assert example.returncode == 0, errors
    _assert_same_bytes((out / "result.csv").read_bytes(), expected)
    # Nothing but the result is left beside it.
    assert [p.name for p in out.iterdir()] == ["result.csv"]


def test_a_cluster_of_its_own_listens_on_this_machine_only():
    with dask_chains.local_cluster(2) as (cluster, client):
        client.wait_for_workers(2, timeout=30)
        assert cluster.scheduler_address.startswith("tcp://127.0.0.1:"), cluster.scheduler_address
        # The scheduler's and the workers' sockets, the web pages' among
        # them: this process holds the scheduler and the nannies, its
        # children the workers.
        processes = [psutil.Process()] + psutil.Process().children(recursive=True)
        listening = {(c.laddr.ip, c.laddr.port) for p in processes for c in p.connections(kind="inet")
                     if c.status == psutil.CONN_LISTEN}
        pages = [cluster.scheduler.services["dashboard"].port]
        pages += [info["services"]["dashboard"] for info in client.scheduler_info()["workers"].values()]
    assert {ip for ip, _ in listening} == {"127.0.0.1"}, listening
    # The web pages are among them: the scheduler's dashboard and each
    # worker's, at ports of the system's choosing.
    assert len(pages) == 3 and {("127.0.0.1", port) for port in pages} <= listening, (pages, listening)
