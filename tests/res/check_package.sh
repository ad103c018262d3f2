#!/usr/bin/env bash
# Builds the Debian packages from the build tree into a scratch folder and
# checks them without installing them: the files each holds and nothing
# else, their dependencies (found by dpkg-shlibdeps or declared), and that
# what they hold works from the unpacked files: tavrix-chain runs, the Python
# module imports into Debian's own python3 and gives the calculator's
# numbers and tavrix-chain's columns, its examples run from where they are
# installed, and the C++ headers and library are there for the CMake package.
#
# usage: check_package.sh <build folder> <application id> <with the Python module: ON or OFF>
set -euo pipefail
build="$1"
app_id="$2"
python="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; exit 1; }
shopt -s nullglob
debs=("$work"/*.deb)
expected=(tavrix_1.0.0.1_amd64.deb libtavrix-dev_1.0.0.1_amd64.deb)
[ "$python" = ON ] && expected+=(python3-tavrix_1.0.0.1_amd64.deb)
if [ "${#debs[@]}" -ne "${#expected[@]}" ]; then
    echo "expected ${expected[*]}, got:" "${debs[@]##*/}"
    cat "$work/cpack.log"
    exit 1
fi
failures=0
fail() {
    echo "$*"
    failures=$((failures + 1))
}

# Checks one package: the file it must be, the files it must hold (every
# other file must match the pattern of what it may hold), and its fields.
check_contents() {
    local name="$1" deb="$work/$1" allowed="$2" want
    shift 2
    [ -f "$deb" ] || { fail "no $name"; return; }
    echo "built $name"
    dpkg-deb -c "$deb" >"$deb.list"
    awk '{ print $NF }' "$deb.list" | sed 's|^\./||' | grep -v '/$' | sort >"$deb.files"
    for want in "$@"; do
        grep -qxF "$want" "$deb.files" || fail "missing from $name: $want"
    done
    if grep -vE "^($allowed)\$" "$deb.files"; then
        fail "^ unexpected files in $name"
    fi
    dpkg-deb -f "$deb" Package Version Depends Recommends Suggests | sed 's/^/  /'
}

# The names a relationship field lists, one a line.
names() { dpkg-deb -f "$work/$1" "$2" | tr ',|' '\n\n' | awk 'NF { print $1 }'; }

require_names() {
    local deb="$1" field="$2" name
    shift 2
    for name in "$@"; do
        names "$deb" "$field" | grep -xF "$name" >/dev/null || fail "$field of $deb does not name $name"
    done
}

field_is() {
    local got
    got="$(dpkg-deb -f "$work/$1" "$2")"
    [ "$got" = "$3" ] || fail "$2 of $1 is '$got', not '$3'"
}

# The programs, as they have always been packed.
programs=tavrix_1.0.0.1_amd64.deb
check_contents "$programs" 'usr/(bin/Tavrix|bin/tavrix-chain|share/.*)' \
    usr/bin/Tavrix \
    usr/bin/tavrix-chain \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/16x16/apps/$app_id.png" \
    "usr/share/icons/hicolor/32x32/apps/$app_id.png" \
    "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
for program in Tavrix tavrix-chain; do
    grep -qE "^-rwxr-xr-x .* \\./usr/bin/$program\$" "$work/$programs.list" \
        || fail "usr/bin/$program is not an executable file"
done
field_is "$programs" Package tavrix
field_is "$programs" Version 1.0.0.1
require_names "$programs" Depends libqt6widgets6 libqt6core6 libtbb12 libstdc++6 libc6
# The Wayland plug-in is recommended, not required: the window also runs on X.
require_names "$programs" Recommends qt6-wayland
names "$programs" Depends | grep -xF qt6-wayland >/dev/null && fail "Depends names qt6-wayland, which only Wayland desktops need"

dpkg-deb -x "$work/$programs" "$work/root"
printf 'type,price,spot,strike,rate,days\ncall,17.54,263.95,250,0.34,17\n' >"$work/chain.csv"
got="$("$work/root/usr/bin/tavrix-chain" "$work/chain.csv" | tail -n 1)"
[ "$got" = "call,17.54,263.95,250,0.34,17,39.97917175292969,39.98%,ok" ] \
    || fail "usr/bin/tavrix-chain from the package gave: $got"

# The C++ library: headers, the static library and the CMake package, and
# no program or shared library to depend on.
development=libtavrix-dev_1.0.0.1_amd64.deb
check_contents "$development" 'usr/include/tavrix/(tavrix|pricing/[a-z_]+)\.h|usr/lib/libtavrix_pricing\.a|usr/lib/cmake/Tavrix/Tavrix[A-Za-z-]*\.cmake' \
    usr/include/tavrix/tavrix.h \
    usr/include/tavrix/pricing/pricing.h \
    usr/lib/libtavrix_pricing.a \
    usr/lib/cmake/Tavrix/TavrixConfig.cmake \
    usr/lib/cmake/Tavrix/TavrixConfigVersion.cmake \
    usr/lib/cmake/Tavrix/TavrixTargets.cmake
field_is "$development" Package libtavrix-dev
field_is "$development" Depends ""
dpkg-deb -x "$work/$development" "$work/dev"
# Every header the public one reaches is in the package.
echo '#include <tavrix/tavrix.h>' | g++ -std=c++20 -fsyntax-only -I"$work/dev/usr/include" \
    -I"$work/dev/usr/include/tavrix" -x c++ - || fail "tavrix/tavrix.h does not compile from the package"

if [ "$python" = ON ]; then
    # The module, for Debian's python3 and NumPy; pandas is for frames.
    module=python3-tavrix_1.0.0.1_amd64.deb
    dist=usr/lib/python3/dist-packages/tavrix
    examples=usr/share/doc/python3-tavrix/examples
    check_contents "$module" "$dist/(__init__\\.py|_arguments\\.py|_chain\\.py|_dispatch\\.py|_functions\\.py|__init__\\.pyi|py\\.typed|_tavrix\\.cpython-[0-9]+-[a-z0-9_]+-linux-gnu\\.so)|$examples/[a-z_]+\\.(py|csv)" \
        "$dist/__init__.py" "$dist/__init__.pyi" "$dist/py.typed" \
        "$examples/dask_chains.py" "$examples/smile.py" "$examples/broker_chain.py" "$examples/brnx_chain.csv"
    # Examples are documents: read, copied, run with python3, not programs.
    grep -E " \\./$examples/[^/]+\$" "$work/$module.list" | grep -vE '^-rw-r--r-- ' \
        && fail "^ examples in $module that are not plain files of mode 644"
    grep -qE "^$dist/_tavrix\\.cpython-3[0-9]+-x86_64-linux-gnu\\.so\$" "$work/$module.files" \
        || fail "$module holds no compiled module for this machine's python3"
    field_is "$module" Package python3-tavrix
    require_names "$module" Depends python3 python3-numpy libstdc++6 libc6
    require_names "$module" Recommends python3-pandas
    # Only the examples need Dask and matplotlib.
    require_names "$module" Suggests python3-dask python3-distributed python3-matplotlib
    for name in python3-pandas python3-dask python3-distributed python3-matplotlib; do
        names "$module" Depends | grep -xF "$name" >/dev/null && fail "Depends of $module names $name"
    done
    version="$(/usr/bin/python3 -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')"
    dpkg-deb -f "$work/$module" Depends | grep -F "python3 (>= $version~)" >/dev/null \
        || fail "$module is not for Debian's python3 $version"

    dpkg-deb -x "$work/$module" "$work/python"
    got="$(cd "$work" && env -i PATH=/usr/bin:/bin PYTHONPATH="$work/python/usr/lib/python3/dist-packages" \
        /usr/bin/python3 -c 'import tavrix
print(tavrix.__file__)
iv, status = tavrix.implied_volatility([17.54, 3.10, 5.00], 263.95, [250, 250, 270], 0.34, 17,
                                       kind=["call", "put", "put"], return_status=True, raw=True)
print(*(repr(float(v)) for v in iv), *tavrix.format_percent(iv), *tavrix.status_text(status))
print(repr(tavrix.greeks(iv[0], 263.95, 250, 0.34, 17).delta))' 2>&1)" || true
    want="$work/python/$dist/__init__.py
39.97917175292969 37.45765686035156 0.0003814697265625 39.98% 37.46% 0.00% ok ok below_range
0.749941419748985"
    [ "$got" = "$want" ] || fail "the module from $module gave: $got"

    # A broker's chain, its volatilities, statuses and greeks in one call,
    # are what the packaged tavrix-chain writes; the examples run from where
    # the package puts them, with nothing but the unpacked module.
    sample="$work/python/$examples/brnx_chain.csv"
    options=(--spot 263.95 --rate 4.1 --dividend 0.6 --as-of 2026-12-18 --column type=Call/Put
             --column expiry=Expiration --quote bid,mid,ask --greeks)
    "$work/root/usr/bin/tavrix-chain" -q "${options[@]}" "$sample" >"$work/chain-want.csv"
    (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" PYTHONPATH="$work/python/usr/lib/python3/dist-packages" \
        /usr/bin/python3 -c 'import sys, pandas, tavrix
frame = pandas.read_csv(sys.argv[1], dtype=str, keep_default_na=False)
tavrix.chain(frame, columns={"type": "Call/Put", "expiry": "Expiration"}, quote="bid,mid,ask", greeks=True,
             spot=263.95, rate=4.1, dividend=0.6, as_of="2026-12-18").to_csv(sys.argv[2], index=False)' \
        "$sample" "$work/chain-got.csv" && cmp "$work/chain-want.csv" "$work/chain-got.csv") \
        || fail "tavrix.chain from $module does not write what tavrix-chain writes for $examples/brnx_chain.csv"
    (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" PYTHONPATH="$work/python/usr/lib/python3/dist-packages" \
        /usr/bin/python3 "$work/python/$examples/smile.py" -o "$work/smile.png" >/dev/null) \
        && [ "$(head -c 8 "$work/smile.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] \
        || fail "$examples/smile.py from $module drew no PNG"
fi

if [ "$failures" -ne 0 ]; then
    for deb in "$work"/*.deb; do
        echo "--- ${deb##*/}:"
        cat "$deb.files" 2>/dev/null || true
    done
    exit 1
fi
