"""A Dask cluster of separate processes on 127.0.0.1, as one is started on
several hosts: `dask scheduler`, then `dask worker ADDRESS` for each
worker. Every process is stopped when the block ends, however it ends, and
each bounds its own life too, should the test itself be killed."""

import contextlib
import json
import os
import signal
import subprocess
import time

# Seconds a step may take before the cluster counts as broken.
START_SECONDS = 30
STOP_SECONDS = 10


def _stop(processes):
    # Each process leads a session of its own, so its children go with it.
    for process in processes:
        if process.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGTERM)
    deadline = time.monotonic() + STOP_SECONDS
    for process in processes:
        try:
            process.wait(timeout=max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def _start(command, log):
    with open(log, "w") as out:
        return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)


@contextlib.contextmanager
def scheduler_and_workers(folder, workers=2):
    """Starts a scheduler on a free port of 127.0.0.1 (the system picks it)
    and `workers` worker processes of one thread, waits until every worker
    has joined, and yields the scheduler's address."""
    from distributed import Client

    folder.mkdir(parents=True, exist_ok=True)
    address_file = folder / "scheduler.json"
    processes = []
    try:
        # An idle scheduler ends itself, and workers without one end too:
        # nothing outlives a test that could not stop them.
        processes.append(_start(["dask", "scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                 "--scheduler-file", str(address_file), "--idle-timeout", "120"],
                                folder / "scheduler.log"))
        deadline = time.monotonic() + START_SECONDS
        address = None
        while address is None:
            if processes[0].poll() is not None:
                raise RuntimeError("the scheduler ended: " + (folder / "scheduler.log").read_text())
            if time.monotonic() > deadline:
                raise TimeoutError(f"no scheduler after {START_SECONDS} s: " + (folder / "scheduler.log").read_text())
            with contextlib.suppress(FileNotFoundError, json.JSONDecodeError):
                address = json.loads(address_file.read_text())["address"]
            time.sleep(0.05)
        for i in range(workers):
            processes.append(_start(["dask", "worker", address, "--name", f"worker-{i}", "--nthreads", "1",
                                     "--no-nanny", "--no-dashboard", "--host", "127.0.0.1", "--death-timeout", "30",
                                     "--local-directory", str(folder / f"worker-{i}")],
                                    folder / f"worker-{i}.log"))
        with Client(address, timeout=START_SECONDS) as client:
            client.wait_for_workers(workers, timeout=START_SECONDS)
        yield address
    finally:
        _stop(processes[::-1])
