#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Safe to run again.
# With --web, also those of the browser build.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format git python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev nlohmann-json3-dev
  libbullet-dev librecast-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libegl-dev libgl1-mesa-dri
  libstb-dev libtweeny-dev fonts-dejavu-core
  xvfb xdotool
)
# --web: what the browser build and its test add (scripts/build-web.sh, scripts/test-web.sh).
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten chromium dpkg-dev)
  # The test's driver comes through npm, which a node from outside Debian brings along.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo is available;" >&2
  echo "install-deps: ask an administrator to run: apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
