#!/usr/bin/env bash
# The browser part of the test command: builds the game and the engine and game unit tests with
# em++, runs the unit tests under node (those that cannot run in WebAssembly are left out by their
# label, which names the reason), then the page test in headless Chromium (scripts/web/browser-test.js).
# The libraries and the test driver are installed once per machine, outside the clone.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

bash scripts/build-web.sh --tests
echo "test-web: built in $((SECONDS - started)) s"

# The labels, and so the reasons, are listed in tests/CMakeLists.txt.
excluded=$(sed -nE 's/^  "([a-z-]+):.*/\1/p' tests/CMakeLists.txt | paste -sd'|')
echo "test-web: unit tests under node, leaving out the labels $excluded"
ctest --test-dir build/web-cmake --output-on-failure -j "${PLUMBROOK_JOBS:-$(nproc)}" --timeout 300 \
  -LE "$excluded" --no-tests=error
echo "test-web: unit tests done at $((SECONDS - started)) s"

# The browser test's driver, from npm, into the cache (never into the clone).
cache=${PLUMBROOK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plumbrook/web}
driver=$cache/node
if ! cmp -s scripts/web/package.json "$driver/package.json" || [ ! -d "$driver/node_modules/puppeteer-core" ]; then
  mkdir -p "$driver"
  cp scripts/web/package.json "$driver/package.json"
  timeout 600 npm install --prefix "$driver" --no-audit --no-fund --no-save --loglevel=error
fi

# The page served on the loopback only, on a port the system picks; stopped on any exit.
mkdir -p build/web-test
rm -f build/web-test/*.png
port_file=$(mktemp)
python3 - "$port_file" build/web <<'PY' &
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
handler = functools.partial(Quiet, directory=sys.argv[2])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[1], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$port_file"' EXIT
for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
[ -s "$port_file" ] || { echo "test-web: the page server did not start" >&2; exit 1; }
NODE_PATH=$driver/node_modules timeout 300 node scripts/web/browser-test.js \
  "http://127.0.0.1:$(cat "$port_file")/index.html" build/web-test
echo "test-web: done in $((SECONDS - started)) s"
