#!/usr/bin/env bash
# Builds the browser version and serves build/web/ on this machine only; open the printed address.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
port=${PLUMBROOK_WEB_PORT:-8080}
echo "play-web: open http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
