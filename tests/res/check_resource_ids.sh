#!/usr/bin/env bash
# The resource script's header must give every identifier the number the
# program's own code uses.
#
# usage: check_resource_ids.sh <res/resource.h> <ui/form/resource_ids.h>
set -euo pipefail
script_header="$1"
code_header="$2"
count=0
failures=0
while read -r _ name number; do
    count=$((count + 1))
    if grep -qE "inline constexpr int $name = $number;" "$code_header"; then
        echo "$name = $number"
    else
        echo "$name is $number in $(basename "$script_header") but not in $(basename "$code_header"):"
        grep -E "\b$name\b" "$code_header" || echo "  (not defined there)"
        failures=$((failures + 1))
    fi
done < <(grep -E '^#define [A-Z_]+ [0-9]+' "$script_header")
[ "$count" -gt 0 ] || { echo "no identifiers found in $script_header"; exit 1; }
[ "$failures" -eq 0 ]
