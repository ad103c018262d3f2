#!/usr/bin/env bash
# Installs the C++ library alone into a scratch prefix and holds its
# headers to what callers are promised: each compiles on its own, with the
# include folders the CMake package gives; and the headers installed are
# exactly those tavrix/tavrix.h includes (and pricing/pricing.h, which
# includes the same for the in-tree spelling), so that none of the library's
# workings is installed and nothing installed goes unlisted.
#
# usage: check_installed_headers.sh <build folder> <C++ compiler>
set -euo pipefail
build="$1"
compiler="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component development >"$work/install.log" \
    || { cat "$work/install.log"; exit 1; }
include="$work/prefix/include"
failures=0

(cd "$include/tavrix" && find . -name '*.h' | sed 's|^\./||' | sort) >"$work/installed"
{
    echo tavrix.h
    echo pricing/pricing.h
    sed -n 's/^#include "\(.*\)"$/\1/p' "$include/tavrix/tavrix.h"
} | sort -u >"$work/listed"
if ! diff -u "$work/listed" "$work/installed" >"$work/difference"; then
    echo "installed headers (+) against those tavrix/tavrix.h lists (-):"
    cat "$work/difference"
    failures=$((failures + 1))
fi

while read -r header; do
    if ! echo "#include <tavrix/$header>" | "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror \
        -I"$include" -I"$include/tavrix" -x c++ - 2>"$work/compile.log"; then
        echo "tavrix/$header does not compile on its own:"
        cat "$work/compile.log"
        failures=$((failures + 1))
    fi
done <"$work/installed"
[ "$(wc -l <"$work/installed")" -gt 1 ] || { echo "no headers were installed"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
