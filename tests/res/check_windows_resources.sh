#!/usr/bin/env bash
# Compiles the Windows resource script with the MinGW resource compiler into
# an object file, then reads the compiled resources back and checks what the
# Windows build relies on: icon group 128 with its nine images, string 101,
# the common-controls manifest and the version block.
#
# usage: check_windows_resources.sh <res folder> <scratch folder>
set -euo pipefail
res="$1"
out="$2"
mkdir -p "$out"

windres=(x86_64-w64-mingw32-windres --preprocessor=cpp --preprocessor-arg=-DRC_INVOKED
         -I "$res" -i "$res/tavrix.rc")
"${windres[@]}" -o "$out/tavrix_rc.o"
x86_64-w64-mingw32-objdump -h "$out/tavrix_rc.o" | grep -q '\.rsrc' \
    || { echo "no .rsrc section in the object file"; exit 1; }
"${windres[@]}" -O rc -o "$out/tavrix_decompiled.rc"
decompiled="$out/tavrix_decompiled.rc"

failures=0
expect() {  # expect <what> <fixed text that must appear>
    if ! grep -qF -- "$2" "$decompiled"; then
        echo "missing $1: $2"
        failures=$((failures + 1))
    fi
}

expect "icon group 128" '128 14 /* RT_GROUP_ICON */'
expect "nine icon images" '0, 1, 9,'
# width height colours pad (octal), planes, bits per pixel
for size in '\060\060' '\040\040' '\020\020'; do
    expect "4-bit image" "\"$size\\020\\000\", 1, 4,"
    expect "8-bit image" "\"$size\\000\\000\", 1, 8,"
    expect "24-bit image" "\"$size\\000\\000\", 1, 24,"
done
expect "string 101" '101, "&About Tavrix..."'
expect "manifest 1" '1 24 /* RT_MANIFEST */'
expect "common controls 6" 'name=""Microsoft.Windows.Common-Controls""'
expect "common controls 6" 'version=""6.0.0.0"" processorArchitecture=""x86""'
expect "file version" 'FILEVERSION 1, 0, 0, 1'
expect "product version" 'PRODUCTVERSION 1, 0, 0, 1'
expect "file version text" 'VALUE "FileVersion", "1.0.0.1"'
expect "product version text" 'VALUE "ProductVersion", "1.0.0.1"'
expect "internal name" 'VALUE "InternalName", "Tavrix.exe"'
expect "original file name" 'VALUE "OriginalFilename", "Tavrix.exe"'

if [ "$failures" -ne 0 ]; then
    echo "--- compiled resources:"
    grep -v '^ *0x\|^ *[0-9A-F]\{4\}' "$decompiled" || true
    exit 1
fi
echo "resource script compiled; icon, string, manifest and version block present"
