#!/usr/bin/env bash
# Makes the README's screenshots: each viewer running in Xvfb under openbox,
# saved as docs/orlume.png and docs/quellet.png (quellet with "Solid Color").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh -DBUILD_TESTING=ON >/dev/null

Xvfb :95 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=:95
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
sleep 1

shoot() {
  local viewer="$1" solid="$2" window
  "build/$viewer/$viewer" 2>/dev/null &
  local program=$!
  for _ in $(seq 50); do
    window="$(xdotool search --onlyvisible --name '^Metaballs$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  xdotool windowactivate --sync "$window"
  xdotool mousemove --window "$window" 363 20 click 1
  [ "$solid" = yes ] && xdotool mousemove --window "$window" 340 72 click 1
  xdotool mousemove --window "$window" 380 200
  sleep 1.5
  xdotool key Escape
  sleep 0.3
  build/tests/screenshot "docs/$viewer.png" "$window" 2>/dev/null
  kill -TERM "$program"
  wait "$program" || true
  echo "docs/$viewer.png"
}
shoot orlume no
shoot quellet yes
