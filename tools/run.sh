#!/usr/bin/env bash
# Installs the dependencies, builds Tirn and runs it. Until the desktop
# application exists this builds everything and runs the engine benchmark on
# the filter lists of Debian's webext-ublock-origin-chromium package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/install-deps.sh
bash tools/build.sh build -DCMAKE_BUILD_TYPE=Release
if [ -x build/app/tirn ]; then
  exec build/app/tirn "$@"
fi
for bench in build/bench/*_bench; do
  [ -x "$bench" ] && "$bench"
done
