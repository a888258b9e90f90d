#!/usr/bin/env bash
# Builds every libFuzzer target with clang (ASan and UBSan on) and runs each
# for a bounded time. Usage: tools/fuzz.sh [seconds per target, default 30]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-30}
CC=clang CXX=clang++ bash tools/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTIRN_BUILD_FUZZ=ON -DTIRN_BUILD_APP=OFF -DTIRN_BUILD_TESTS=OFF -DTIRN_BUILD_BENCH=OFF
read -r -a fuzzers < <(tr ";" " " < build-fuzz/fuzzers.txt) || true
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for name in "${fuzzers[@]}"; do
  corpus=$(mktemp -d)
  seeds="$root/fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=""
  ( "build-fuzz/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 \
      -print_final_stats=1 "$corpus" $seeds > "build-fuzz/$name.log" 2>&1 \
    || { echo "fuzzer $name failed:"; tail -50 "build-fuzz/$name.log"; exit 1; } ) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for name in "${fuzzers[@]}"; do
  echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "build-fuzz/$name.log" || true)"
done
exit $status
