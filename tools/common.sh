# Shared by the run and test commands: installs what is missing, once, and
# runs the long steps quietly, showing their log only when they fail.
# shellcheck shell=bash

TAVRIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Please run this as root (or install sudo): it needs to install packages." >&2
        exit 1
    fi
}

# Runs a command with its output in the given log file. When it fails, shows
# the log's last lines and where the whole log is (the line before says which
# step it was), and exits with the command's status.
run_logged() {
    local log="$1" status=0
    shift
    mkdir -p "$(dirname "$log")"
    "$@" >"$log" 2>&1 </dev/null || status=$?
    if [ "$status" -ne 0 ]; then
        echo "Failed with status $status; the last lines of its log, $log:" >&2
        tail -n 30 "$log" >&2
        exit "$status"
    fi
}

# Installs the packages named in the given lists that are not installed yet:
#
#   install_missing LIST... [--without-recommends LIST...]
#
# Those of the lists before --without-recommends come with what Debian
# recommends beside them, as a desktop user's install would (Qt's GTK theme,
# say); those after, with only what they depend on: the test tools'
# recommendations (wine's sound, printing and media libraries, pandas'
# spreadsheet readers) are nearly two hundred packages no test uses; what a
# test does use is named in its list.
install_missing() {
    local with=() without=() pkg log bare=0 list
    for list in "$@"; do
        if [ "$list" = --without-recommends ]; then
            bare=1
            continue
        fi
        while read -r pkg; do
            [ -n "$pkg" ] || continue
            if ! dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qx installed; then
                if [ "$bare" -eq 1 ]; then without+=("$pkg"); else with+=("$pkg"); fi
            fi
        done < <(grep -v '^\s*#' "$list" | tr -s ' \t' '\n')
    done
    if [ "$((${#with[@]} + ${#without[@]}))" -gt 0 ]; then
        log="$(mktemp "${TMPDIR:-/tmp}/tavrix-install.XXXXXX")"
        echo "Installing with apt-get, with what they need: ${with[*]} ${without[*]}"
        echo "(a few minutes on a fresh machine; log: $log)"
        # One update, then at most two installs; "--" parts the two groups.
        run_logged "$log" as_root sh -c '
            apt-get update || exit
            with=""
            while [ "$1" != -- ]; do with="$with $1"; shift; done
            shift
            export DEBIAN_FRONTEND=noninteractive
            if [ -n "$with" ]; then apt-get install -y $with || exit; fi
            if [ "$#" -gt 0 ]; then apt-get install -y --no-install-recommends "$@" || exit; fi
        ' sh "${with[@]}" -- "${without[@]}"
        rm -f "$log"
    fi
}
