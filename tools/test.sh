#!/usr/bin/env bash
# Installs the dependencies, builds everything (RelWithDebInfo, in build/)
# and runs every test. tools/run.sh builds in build-run/, so the two never
# rebuild each other's tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/install-deps.sh
bash tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Display tests need an X server and a session bus of their own.
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
  ctest --test-dir build --output-on-failure -j "$(nproc)"
