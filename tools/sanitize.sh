#!/usr/bin/env bash
# Builds the engine and core tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTIRN_SANITIZE=ON \
  -DTIRN_BUILD_APP=OFF -DTIRN_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
# The core's interface tests again under ThreadSanitizer: the conversion and
# the signature check run on other threads while an engine is in use. The
# pattern takes in tirn_core_bridge_tests too: the application's bridge,
# whose one lock serialises page queries on workers and host checks on the
# main thread.
bash tools/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DTIRN_TSAN=ON \
  -DTIRN_BUILD_APP=OFF -DTIRN_BUILD_BENCH=OFF
ctest --test-dir build-tsan --output-on-failure -R '^tirn_core'
