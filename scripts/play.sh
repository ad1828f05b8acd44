#!/usr/bin/env bash
# Installs what is missing, builds the game if needed and starts it: in a window where there is a
# display, otherwise headless for a few seconds, writing a screenshot: on a fresh business, a
# recorded walk buys the first room. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/release --target plumbrook -j "$(nproc)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/app/plumbrook "$@"
fi
shot="$PWD/build/plumbrook-headless.png"
echo "play: no display here; running 7 seconds headless, walking onto a room to buy it"
build/release/app/plumbrook --headless --seconds 7 --fresh --replay scripts/demo/buy-a-room.rec \
  --screenshot "$shot" "$@"
echo "play: the last frame is in $shot"
