#!/usr/bin/env bash
# Installs the dependencies, builds Tirn (Release, in build-run/) and runs
# it with the given arguments (a "tirn:" link, for example). The tests build
# in build/ (tools/test.sh), so switching between the two rebuilds nothing.
# A configuration without the desktop application (no build-run/app/tirn)
# runs the benchmarks that were built instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/install-deps.sh
bash tools/build.sh build-run -DCMAKE_BUILD_TYPE=Release
if [ -x build-run/app/tirn ]; then
  exec build-run/app/tirn "$@"
fi
for bench in build-run/bench/*_bench; do
  [ -x "$bench" ] && "$bench"
done
