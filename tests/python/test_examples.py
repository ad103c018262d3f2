"""The examples run as a user runs them: smile.py without a display writes a
PNG picture of the smiles, and the sample chain they read is what
broker_chain.py writes."""

import os
import pathlib
import struct
import subprocess
import sys

import matplotlib.image
import numpy as np

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def test_the_sample_chain_is_what_broker_chain_writes():
    done = subprocess.run([sys.executable, str(EXAMPLES / "broker_chain.py")], capture_output=True, check=True,
                          timeout=60)
    assert done.stdout == (EXAMPLES / "brnx_chain.csv").read_bytes()


def test_smile_writes_a_picture_without_a_display(tmp_path):
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("DISPLAY", "WAYLAND_DISPLAY", "MPLBACKEND")}
    environment["MPLCONFIGDIR"] = str(tmp_path / "matplotlib")
    picture = tmp_path / "smile.png"
    done = subprocess.run([sys.executable, str(EXAMPLES / "smile.py"), "-o", str(picture)], cwd=tmp_path,
                          env=environment, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert "the smiles of 4 expiries" in done.stdout

    png = picture.read_bytes()
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR"
    # 9 by 5.5 inches at 110 dots an inch.
    assert struct.unpack(">II", png[16:24]) == (990, 605)
    assert 20_000 < len(png) < 2_000_000
    # It decodes (every chunk's checksum holds), and the smiles are drawn:
    # a good part of it is in colour, where axes, grid and text are grey.
    pixels = matplotlib.image.imread(picture)[:, :, :3]
    coloured = (pixels.max(axis=2) - pixels.min(axis=2)) > 0.2
    assert np.mean(coloured) > 0.01
