#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the fuzzers for
# the number reader and the CSV reader, the whole suite under AddressSanitizer
# and UndefinedBehaviorSanitizer, the whole suite in a normal build (unit, GUI
# on the offscreen platform, packaging, end to end under Xvfb), the browser
# pages (WebAssembly, under node and headless Chromium), and last the
# Windows build, cross-compiled with mingw-w64, with its tests under wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TAVRIX_ROOT"

# Each step says how long the run has taken so far, to see which one grew.
stage() { echo "== $1 (at ${SECONDS} s)"; }

install_missing tools/packages-build.txt --without-recommends tools/packages-test.txt

# The number tests run under a German locale to prove it changes nothing.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    as_root locale-gen
fi

stage "The layout of the sources (.clang-format)"
bash tools/check_format.sh

stage "Fuzzing the number reader and the CSV reader"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTAVRIX_GUI=OFF -DTAVRIX_BENCH=OFF -DTAVRIX_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$JOBS" --target number_reader_fuzzer csv_reader_fuzzer
fuzz_work="$(mktemp -d)"
trap 'rm -rf "$fuzz_work"' EXIT
mkdir "$fuzz_work/number" "$fuzz_work/csv"
./build-fuzz/fuzz/number_reader_fuzzer -max_total_time="${TAVRIX_FUZZ_SECONDS:-30}" \
    -timeout=5 -print_final_stats=1 -dict=fuzz/number_reader.dict -artifact_prefix="$fuzz_work/" \
    "$fuzz_work/number" fuzz/corpus/number_reader
./build-fuzz/fuzz/csv_reader_fuzzer -max_total_time="${TAVRIX_CSV_FUZZ_SECONDS:-20}" \
    -timeout=5 -print_final_stats=1 -dict=fuzz/csv_reader.dict -artifact_prefix="$fuzz_work/" \
    "$fuzz_work/csv" fuzz/corpus/csv_reader

stage "Sanitizers (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_SANITIZE=ON -DTAVRIX_BENCH=OFF >/dev/null
cmake --build build-asan -j"$JOBS"
ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
LSAN_OPTIONS="suppressions=$TAVRIX_ROOT/tools/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan --output-on-failure -j"$JOBS" -LE 'no-sanitizer'

stage "Every test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS"

# The browser build compares itself with the build above.
stage "Browser pages (WebAssembly, tests under node and headless Chromium)"
cmake --preset web >/dev/null
cmake --build --preset web -j"$JOBS"
ctest --preset web -j"$JOBS"

stage "Windows (cross-built with mingw-w64, tests under wine)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$JOBS"
ctest --preset windows -j"$JOBS"
stage "All passed"
