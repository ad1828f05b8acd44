#!/usr/bin/env bash
# Installs dependencies, builds the project twice (optimised, and with AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh

jobs=$(nproc)
run_build() {
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DPLUMBROOK_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_build build/release Release
# Benchmarks are only built optimised: under the sanitizers they measure nothing useful.
run_build build/sanitize Sanitize -DPLUMBROOK_BENCHMARKS=OFF
