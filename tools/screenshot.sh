#!/usr/bin/env bash
# Retakes docs/screenshot.png: starts the calculator on a virtual X display
# with a window manager, photographs the window as it first appears and
# closes it with Esc. Uses the executable given as the first argument, or
# builds one in build-run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TAVRIX_ROOT"

install_missing tools/packages-build.txt tools/packages-test.txt
exe="${1:-}"
if [ -z "$exe" ]; then
    cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=OFF >/dev/null
    cmake --build build-run -j"$JOBS" --target Tavrix
    exe=build-run/app/Tavrix
fi
out="${TAVRIX_SCREENSHOT:-docs/screenshot.png}"
mkdir -p "$(dirname "$out")"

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
Xvfb -displayfd "$displayfd" -screen 0 760x440x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$displayfd" number
export DISPLAY=":$number"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

"$exe" &
app=$!
pids+=("$app")
window="$(xdotool search --sync --onlyvisible --name '^Quorvane - ' | head -n1)"
# Let the window manager frame it and the program paint it.
sleep 1
# The window's client area on the screen.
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
wait "$app" && status=0 || status=$?
echo "Saved $out; the calculator ended with status $status."
