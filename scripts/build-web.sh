#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (index.html, index.js, index.wasm, index.data):
# installs Debian's emscripten and chromium, builds the libraries once per machine into a cache
# outside the clone (scripts/web/deps.sh), then the game with em++. With --tests it also builds the
# engine and game unit tests for node, in build/web-cmake.
set -euo pipefail
cd "$(dirname "$0")/.."

with_tests=OFF
[ "${1:-}" = "--tests" ] && with_tests=ON

bash scripts/install-deps.sh --web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
prefix=$(bash scripts/web/deps.sh | tail -1)

# ccache keeps the objects for the next clean build only if it may take the precompiled headers.
launcher=()
command -v ccache >/dev/null 2>&1 &&
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache")
# Emscripten's output reads its .wasm through fetch when node has one; node reads files instead.
emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUMBROOK_WERROR=ON \
  -DPLUMBROOK_BENCHMARKS=OFF -DPLUMBROOK_WEB_DEPS="$prefix" "${launcher[@]}" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/web/node.sh" >/dev/null
targets=(plumbrook_web)
[ "$with_tests" = ON ] && targets+=(engine_tests game_tests)
cmake --build build/web-cmake -j "${PLUMBROOK_JOBS:-$(nproc)}" --target "${targets[@]}"

mkdir -p build/web
cp build/web-cmake/web/index.{html,js,wasm,data} build/web/
echo "build-web: the page is in build/web/"
