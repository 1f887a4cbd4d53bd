#!/usr/bin/env bash
# Builds everything (with the sanitizers when IVRA_SANITIZE=1) and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh"
san=${IVRA_SANITIZE:-0}
if [ "$san" = 1 ]; then suffix=-san; sanitize=ON; else suffix=; sanitize=OFF; fi
build=${IVRA_BUILD_DIR:-$here/build/test$suffix}
jobs=${IVRA_JOBS:-$(nproc)}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DIVRA_SANITIZE=$sanitize -DIVRA_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600
