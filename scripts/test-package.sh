#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, starts both installed
# viewers under Xvfb, and removes the package again. Needs root (or sudo);
# CI runs it after the other tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

scripts/build.sh
(cd build && cpack -G DEB >/dev/null)
package="$(ls build/metaballs_*.deb | head -1)"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$package" >/dev/null
trap '"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q metaballs >/dev/null' EXIT

Xvfb :96 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q metaballs >/dev/null' EXIT
sleep 1
fail=0
for viewer in orlume quellet; do
  DISPLAY=:96 "/usr/bin/$viewer" 2>/dev/null &
  program=$!
  window=""
  for _ in $(seq 50); do
    window="$(DISPLAY=:96 xdotool search --onlyvisible --name '^Metaballs$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  kill -TERM "$program"
  status=0
  wait "$program" || status=$?
  if [ -z "$window" ] || [ "$status" -ne 0 ]; then
    echo "FAIL: installed $viewer (window: ${window:-none}, status $status)"
    fail=1
  else
    echo "installed $viewer starts and ends cleanly"
  fi
done
[ "$fail" -eq 0 ] && echo "1 passed, 0 failed: the package installs and its programs run"
exit "$fail"
