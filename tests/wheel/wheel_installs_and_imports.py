"""Builds the tavrix wheel from a copy of the source tree, as a user's
checkout would (`python3 -m build --wheel --no-isolation`), installs it
into a new virtual environment that sees only the system's packages, and
runs the calculator's default call from there.

Arguments: the source tree, and a scratch folder (emptied first).
"""

import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

source, scratch = Path(sys.argv[1]), Path(sys.argv[2])
if scratch.exists():
    shutil.rmtree(scratch)
checkout = scratch / "source"


def copy_ignoring(folder, names):
    # What a fresh clone lacks: git's own folder, npm's packages and caches
    # anywhere, the CMake and setuptools build folders at the top.
    skip = {"__pycache__", ".git", "node_modules"}
    if Path(folder) == source:
        skip |= {name for name in names if name.startswith("build")}
    return skip & set(names)


shutil.copytree(source, checkout, ignore=copy_ignoring, symlinks=True)

# Nothing from the environment may put another tavrix on the path.
environment = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
environment.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
dist = scratch / "dist"
subprocess.run([sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", str(dist)],
               cwd=checkout, env=environment, check=True)

wheels = list(dist.glob("tavrix-*.whl"))
assert len(wheels) == 1, wheels
wheel = wheels[0]

version = re.search(r"project\(\s*Tavrix\s+VERSION\s+([0-9.]+)",
                    (source / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)
assert wheel.name.startswith(f"tavrix-{version}-"), f"{wheel.name} does not carry version {version}"

# The package folder is taken whole: every file of python/tavrix that is
# part of the package, wherever it sits below it, and the C++ module.
package = source / "python" / "tavrix"
expected = {str(path.relative_to(package.parent)) for path in package.rglob("*")
            if path.is_file() and (path.suffix in {".py", ".pyi"} or path.name == "py.typed")
            and "__pycache__" not in path.parts}
with zipfile.ZipFile(wheel) as archive:
    packed = {name for name in archive.namelist() if name.startswith("tavrix/")}
modules = {name for name in packed if re.fullmatch(r"tavrix/_tavrix\..*\.so", name)}
assert len(modules) == 1, f"the wheel holds no single C++ module: {sorted(packed)}"
assert packed - modules == expected, (
    f"missing from the wheel: {sorted(expected - packed)}; not in python/tavrix: {sorted(packed - modules - expected)}")

venv = scratch / "venv"
subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
python = venv / "bin" / "python"
subprocess.run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--no-cache-dir", str(wheel)],
               env=environment, check=True)

# Run from the scratch folder, so that no tavrix folder nearby is imported.
probe = """
import pathlib, sys, tavrix
print(pathlib.Path(tavrix.__file__).resolve().parent)
print(pathlib.Path(tavrix._tavrix.__file__).resolve().parent)
print(repr(tavrix.implied_volatility(17.54, 263.95, 250, 0.34, 17)))
print(tavrix.format_percent(tavrix.implied_volatility(17.54, 263.95, 250, 0.34, 17)))
"""
result = subprocess.run([python, "-c", probe], cwd=scratch, env=environment,
                        check=True, capture_output=True, text=True)
where, module_where, volatility, text = result.stdout.splitlines()
site = subprocess.run([python, "-c", "import sysconfig; print(sysconfig.get_path('purelib'))"],
                      check=True, capture_output=True, text=True).stdout.strip()
installed = Path(site).resolve() / "tavrix"
assert Path(where) == installed and Path(module_where) == installed, (
    f"imported {where} (module {module_where}), not the wheel's {installed}")
assert float(volatility) == 39.979171752929688, volatility
assert text == "39.98%", text
print(f"{wheel.name}: {volatility} ({text}) from {installed}")
