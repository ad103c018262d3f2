#!/usr/bin/env bash
# Installs what is missing, builds the calculator alone (no tests, benchmarks
# or fuzzers: the "run" configure preset, in build-run/) and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TAVRIX_ROOT"

# The calculator would say this itself, but only after minutes of installing
# and building; the same test, the same words, before any of that.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "tools/run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start the calculator" \
         "from a graphical desktop session." >&2
    exit 1
fi

install_missing tools/packages-build.txt
echo "Configuring (log: build-run/configure.log)"
run_logged build-run/configure.log cmake --preset run
echo "Building the calculator (log: build-run/build.log)"
run_logged build-run/build.log cmake --build --preset run -j"$JOBS"
echo "Starting Tavrix: build-run/app/Tavrix"
exec build-run/app/Tavrix
