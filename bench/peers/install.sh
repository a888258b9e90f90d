#!/usr/bin/env bash
# Installs the peer filter engines that bench/compare.py measures against,
# exactly as pinned by the committed package-lock.json, into
# bench/peers/node_modules. Needs node and npm (Debian's nodejs/npm or any
# Node >= 20) and the npm registry.
#
# Some peers declare "node >= 22" in their manifests but run on Node 20;
# npm only warns about that, so the warnings are expected.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

if ! command -v npm >/dev/null 2>&1; then
  echo "install.sh: npm is not installed (apt-get install nodejs npm)" >&2
  exit 1
fi

# Skip the work when node_modules already matches the lockfile.
stamp="node_modules/.tirn-lock-sha256"
want="$(sha256sum package-lock.json | cut -d' ' -f1)"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$want" && "${1:-}" != "--force" ]]; then
  exit 0
fi

npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
echo "$want" > "$stamp"
