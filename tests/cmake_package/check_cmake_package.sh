#!/usr/bin/env bash
# Installs the C++ library alone (the development part of the build) into
# a scratch prefix, builds the consumer project against it with nothing but
# CMAKE_PREFIX_PATH, and runs it: its numbers must be the calculator's, and
# its own source must have been compiled with the library's exact-arithmetic
# options, which only the imported target can have given it. The names of
# the version before option terms had a type of their own still compile,
# with a deprecation note that names their replacement. Then builds it
# again with -ffast-math on its flags, as a project that wants it for its own
# code would: linked so, the program flushes subnormals to zero from
# start-up, and the library's numbers must still be the same bits.
#
# usage: check_cmake_package.sh <build folder> <consumer source> <C++ compiler>
set -euo pipefail
build="$1"
consumer="$2"
compiler="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component development >"$work/install.log" \
    || { cat "$work/install.log"; exit 1; }
build_consumer() {  # <folder> [CMake arguments]
    local folder="$1"
    shift
    cmake -S "$consumer" -B "$folder" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_CXX_COMPILER="$compiler" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$folder.configure.log" 2>&1 \
        || { cat "$folder.configure.log"; exit 1; }
    cmake --build "$folder" >"$folder.build.log" 2>&1 || { cat "$folder.build.log"; exit 1; }
}
build_consumer "$work/build"
build_consumer "$work/fast-math" -DCMAKE_CXX_FLAGS=-ffast-math

failures=0
# The old names compile, and the warning says what replaces them.
if ! grep -qF 'use GreeksOf(TermsOf(request), volatilityPercent)' "$work/build.build.log"; then
    echo "the old names compiled without the deprecation note naming their replacement:"
    cat "$work/build.build.log"
    failures=$((failures + 1))
fi
for option in -ffp-contract=off -fno-fast-math '-std=(c|gnu)\+\+20'; do
    if ! grep -F '/main.cpp' "$work/build/compile_commands.json" | grep -qE -- " $option "; then
        echo "the consumer's main.cpp was not compiled with $option:"
        grep -F '"command"' "$work/build/compile_commands.json"
        failures=$((failures + 1))
    fi
done

expected="call 39.97917175292969
put 37.45765686035156
batch_call 39.97917175292969
batch_put 37.45765686035156
call_price 17.540047423391314
call_delta 0.749941419748985
call_delta_old_names 0.749941419748985
call_price_of_terms 17.540047423391314
call_of_terms 39.97917175292969
call_dividend_2 40.98320007324219
parity_below_range 1
exp_1 2.718281828459045
log_10 2.302585092994046
exp_-740 0x0000000000000055
log_1e-310 0xc0864e69394d9508"
got="$("$work/build/consumer")"
if [ "$(grep -v -e '^sweep ' -e '^flushes_its_own_subnormals ' <<<"$got")" != "$expected" ] \
   || ! grep -qx 'flushes_its_own_subnormals 0' <<<"$got"; then
    echo "the consumer printed:"
    echo "$got"
    echo "expected:"
    echo "$expected"
    echo "flushes_its_own_subnormals 0"
    failures=$((failures + 1))
fi

# Linked with -ffast-math, the program flushes its own subnormals; the
# library's numbers, the sweep's digest among them, are the same.
fast="$("$work/fast-math/consumer")"
if [ "$(sed 's/^flushes_its_own_subnormals 0$/flushes_its_own_subnormals 1/' <<<"$got")" != "$fast" ]; then
    echo "built with -ffast-math, the consumer printed:"
    echo "$fast"
    echo "where the plain build printed:"
    echo "$got"
    failures=$((failures + 1))
fi
if ! grep -F '/main.cpp' "$work/fast-math/compile_commands.json" | grep -q -- '-ffast-math .*-fno-fast-math '; then
    echo "the -ffast-math consumer's main.cpp was not compiled with -ffast-math, then the library's -fno-fast-math:"
    grep -F '"command"' "$work/fast-math/compile_commands.json"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
