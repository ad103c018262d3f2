#!/usr/bin/env bash
# Installs what is missing, builds the calculator and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "$TAVRIX_ROOT/tools/packages-build.txt"
cmake -S "$TAVRIX_ROOT" -B "$TAVRIX_ROOT/build-run" -DCMAKE_BUILD_TYPE=Release \
      -DTAVRIX_BENCH=OFF >/dev/null
cmake --build "$TAVRIX_ROOT/build-run" -j"$JOBS" --target Tavrix
exec "$TAVRIX_ROOT/build-run/app/Tavrix"
