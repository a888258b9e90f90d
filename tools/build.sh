#!/usr/bin/env bash
# Configures and builds one build tree. Usage: tools/build.sh DIR [cmake args...]
set -euo pipefail
dir=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir"
