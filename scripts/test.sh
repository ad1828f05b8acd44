#!/usr/bin/env bash
# Installs dependencies, builds the project twice (optimised, and with AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs every test in both builds, then builds the game for the
# browser and tests it there (scripts/test-web.sh). Each phase prints its time, so a slow CI run
# shows where the time went.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh
# The include direction reads only the sources: a broken layering fails here, before any build (ctest
# runs it again with the check's own tests).
python3 scripts/check-includes.py

jobs=$(nproc)
run_build() {
  local dir=$1 type=$2
  shift 2
  echo "test.sh: $type build in $dir"
  time cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DPLUMBROOK_WERROR=ON "$@"
  time cmake --build "$dir" -j "$jobs"
  # A hung test fails after five minutes instead of holding the whole run.
  time ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run_build build/release Release
# Benchmarks are only built optimised: under the sanitizers they measure nothing useful.
run_build build/sanitize Sanitize -DPLUMBROOK_BENCHMARKS=OFF
# The browser build, its unit tests under node and its page test in headless Chromium.
echo "test.sh: browser build and tests"
time bash scripts/test-web.sh
