#!/usr/bin/env bash
# Installs what is missing, builds the browser pages (the calculator and the
# chain page, with their WebAssembly module) and the tavrix-web archive, and
# serves the pages on 127.0.0.1, printing the address. Nothing but the pages'
# own files is ever served or fetched. Ctrl+C stops the server.
#
#   tools/web.sh [PORT]      (PORT 0, the default: any free port)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TAVRIX_ROOT"

port="${1:-0}"
install_missing tools/packages-build.txt --without-recommends tools/packages-web.txt
echo "Building the pages (build-web/) …"
run_logged build-web/logs/configure.log cmake --preset web
run_logged build-web/logs/build.log cmake --build --preset web -j"$JOBS"
site="$TAVRIX_ROOT/build-web/web/site"
echo "The archive of these files: $(ls "$TAVRIX_ROOT"/build-web/tavrix-web-*.zip)"

# Debian's Python, whose server knows the types of .wasm and .webmanifest.
exec /usr/bin/python3 - "$site" "$port" <<'PYTHON'
import functools, http.server, sys
site, port = sys.argv[1], int(sys.argv[2])
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
address = "http://127.0.0.1:%d/" % server.server_address[1]
print("Tavrix in the browser: %s   (whole chains: %schain.html)" % (address, address), flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PYTHON
