"""Builds the tavrix wheel: the package's Python files from python/tavrix
and the C++ module _tavrix, made by the project's own CMake build.

CMake is configured for the module alone: no window, tests, benchmarks or
fuzzers, so that it looks for none of their packages. It builds for the
interpreter running this script, which is the one pip or build installs
for. Nothing is fetched: every tool and library comes from the system
(tools/packages-build.txt).
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    """The version the top-level CMakeLists.txt gives the project, so that
    the wheel and the Debian packages always carry the same one."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*Tavrix\s+VERSION\s+([0-9.]+)", text)
    if not match:
        raise RuntimeError("CMakeLists.txt names no project version")
    return match.group(1)


class CMakeModule(Extension):
    """An extension whose sources CMake knows; setuptools compiles nothing."""

    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class BuildWithCMake(build_ext):
    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        build_dir.mkdir(parents=True, exist_ok=True)
        build_type = "Debug" if self.debug else "Release"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir),
            f"-DCMAKE_BUILD_TYPE={build_type}",
            f"-DPython3_EXECUTABLE={sys.executable}",
            "-DTAVRIX_PYTHON=ON",
            "-DTAVRIX_GUI=OFF",
            "-DBUILD_TESTING=OFF",
            "-DTAVRIX_BENCH=OFF",
            "-DTAVRIX_FUZZ=OFF",
        ]
        subprocess.run(configure, check=True)
        # CMAKE_BUILD_PARALLEL_LEVEL, when set, is CMake's own choice of
        # jobs; otherwise every core this process may use.
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))
        subprocess.run(["cmake", "--build", str(build_dir), "--target", ext.target,
                        "--parallel", jobs], check=True)

        built = sorted((build_dir / "python" / "tavrix").glob("_tavrix*.so"))
        if len(built) != 1:
            raise RuntimeError(f"expected one _tavrix module in {build_dir}/python/tavrix, found {built}")
        destination = Path(self.get_ext_fullpath(ext.name))
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], destination)


(ROOT / "build-python").mkdir(exist_ok=True)
setup(
    version=project_version(),
    ext_modules=[CMakeModule("tavrix._tavrix", target="tavrix_python")],
    cmdclass={"build_ext": BuildWithCMake},
    # Beside the CMake build folders of the checkout (build/ and the like
    # hold CMake's own trees), not in one of them.
    options={"build": {"build_base": "build-python"}, "egg_info": {"egg_base": "build-python"}},
)
