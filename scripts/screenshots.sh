#!/usr/bin/env bash
# Makes the README's screenshots: each viewer running in Xvfb under openbox,
# saved as docs/orlume.png and docs/quellet.png (quellet with "Solid Color").
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xserver.sh
scripts/install-deps.sh test
scripts/build.sh -DBUILD_TESTING=ON >/dev/null

wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT
start_xvfb
ready="$(mktemp -u)"
openbox --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do [ -e "$ready" ] && break; sleep 0.05; done
[ -e "$ready" ] || { echo "openbox did not start" >&2; exit 1; }
rm -f "$ready"

shoot() {
  local viewer="$1" solid="$2" window program
  "build/$viewer/$viewer" 2>/dev/null &
  program=$!
  window="$(window_of_pid "$program")"
  [ -n "$window" ] || { echo "$viewer showed no window" >&2; return 1; }
  xdotool windowactivate --sync "$window"
  xdotool mousemove --window "$window" 363 20 click 1
  [ "$solid" = yes ] && xdotool mousemove --window "$window" 340 72 click 1
  xdotool mousemove --window "$window" 380 200
  sleep 1.5
  xdotool key Escape
  sleep 0.3
  kill -0 "$program" 2>/dev/null || { echo "$viewer ended before its screenshot" >&2; return 1; }
  build/tests/screenshot "docs/$viewer.png" "$window" 2>/dev/null
  kill -TERM "$program" 2>/dev/null || true
  wait "$program" || true
  echo "docs/$viewer.png"
}
shoot orlume no
shoot quellet yes
