#!/bin/sh
# Runs the Linux and the Windows build of print_search_results (or of print_exact_results) on the
# same generated inputs and compares what they write, byte for byte.
#
# usage: compare_with_linux.sh <Linux program> <wine runner> <Windows program> <count>
set -eu
linux="$1"
wine_run="$2"
windows="$3"
count="$4"

if [ ! -x "$linux" ]; then
    echo "No Linux build to compare with at $linux:"
    echo "build it first (cmake -S . -B build && cmake --build build)."
    exit 77  # skipped
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$linux" "$count" linux.txt
"$wine_run" "$windows" "$count" windows.txt
if cmp -s linux.txt windows.txt; then
    echo "$(wc -l <linux.txt) searches: the same $(wc -c <linux.txt) bytes from both builds"
    exit 0
fi
differ="$(diff linux.txt windows.txt | grep -c '^<' || true)"
echo "$differ of $(wc -l <linux.txt) searches differ between the Linux (<) and the Windows (>) build; the first:"
diff linux.txt windows.txt | head -n 24
exit 1
