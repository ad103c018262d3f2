#!/usr/bin/env bash
# Retakes the README's pictures of the calculator: docs/screenshot.png (the
# Linux build) and docs/screenshot-windows.png (the Windows build under
# wine). Each is taken on a virtual X display with a window manager: the
# window as it first appears, then closed with Esc.
#
#   tools/screenshot.sh [LINUX_EXECUTABLE [WINDOWS_EXECUTABLE]]
#
# Without executables it builds them, in build-run and with the windows
# preset (build-windows). TAVRIX_SCREENSHOT_ONLY=linux or =windows takes one.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TAVRIX_ROOT"

install_missing tools/packages-build.txt --without-recommends tools/packages-test.txt
only="${TAVRIX_SCREENSHOT_ONLY:-}"
linux_exe="${1:-}"
windows_exe="${2:-}"

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the pipe.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 760x440x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$displayfd" number
export DISPLAY=":$number"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

# photograph <picture> <command...>: starts the calculator, saves the window
# with its frame and ends it with Esc.
photograph() {
    local out="$1"
    shift
    mkdir -p "$(dirname "$out")"
    "$@" &
    local app=$!
    pids+=("$app")
    local window
    window="$(xdotool search --sync --onlyvisible --name '^Quorvane - ' | head -n1)"
    # Let the window manager frame it and the program paint it.
    sleep 1
    # The window's client area on the screen.
    local info X Y WIDTH HEIGHT fl fr ft fb
    info="$(xwininfo -id "$window")"
    X="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
    Y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
    WIDTH="$(sed -n 's/.*Width: *//p' <<<"$info")"
    HEIGHT="$(sed -n 's/.*Height: *//p' <<<"$info")"
    # left, right, top, bottom: the window manager's frame around the window.
    read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,/ /g')
    import -window root "$work/root.png"
    convert "$work/root.png" \
        -crop "$((WIDTH + fl + fr))x$((HEIGHT + ft + fb))+$((X - fl))+$((Y - ft))" +repage "$out"
    xdotool windowactivate --sync "$window" key Escape
    local status=0
    wait "$app" || status=$?
    echo "Saved $out; the calculator ended with status $status."
}

if [ "$only" != windows ]; then
    if [ -z "$linux_exe" ]; then
        cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=OFF >/dev/null
        cmake --build build-run -j"$JOBS" --target Tavrix
        linux_exe=build-run/app/Tavrix
    fi
    photograph docs/screenshot.png "$linux_exe"
fi

if [ "$only" != linux ]; then
    if [ -z "$windows_exe" ]; then
        cmake --preset windows >/dev/null
        cmake --build --preset windows -j"$JOBS" --target Tavrix
        windows_exe=build-windows/app/win32/Tavrix.exe
    fi
    wine_run=build-windows/wine-run.sh
    # Wine's desktop takes its display from the first program that opens it:
    # a wine server of this build still up from elsewhere (a test run) goes
    # first, and the prefix is made, if need be, before the display is set.
    "$wine_run" --stop
    DISPLAY= "$wine_run" --start
    "$wine_run" --stop
    photograph docs/screenshot-windows.png "$wine_run" "$windows_exe"
    "$wine_run" --stop
fi
