#!/usr/bin/env bash
# Installs what is missing, builds, and starts a viewer: ./run.sh [orlume|quellet]
set -euo pipefail
cd "$(dirname "$0")"
viewer="${1:-orlume}"
case "$viewer" in
  orlume|quellet) ;;
  *) echo "usage: $0 [orlume|quellet]" >&2; exit 2 ;;
esac
scripts/install-deps.sh build
scripts/build.sh
exec "build/$viewer/$viewer"
