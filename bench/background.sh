#!/usr/bin/env bash
# The desktop's background and the overlay beside the screensaver mode on
# the root window, each viewer at its default pace in a private Xvfb (1024 x 768) under
# openbox, with and without xcompmgr: the share of a core the program and
# the X server (and the compositing manager, where one runs) used over a few
# seconds, in interleaved rounds. Usage: bench/background.sh [BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xserver.sh
. scripts/lib/processor.sh
build="${1:-build}"
watch=3
rounds=3
share_digits=3
wm="" compositor="" program=""
cleanup() {
  for process in "$program" "$compositor" "$wm"; do [ -n "$process" ] && kill "$process" 2>/dev/null || true; done
  stop_xvfb
}
trap cleanup EXIT
start_xvfb
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5


echo "share of a core, program and X server (and xcompmgr where it runs), over $rounds rounds of ${watch} s:"
for composited in no yes; do
  if [ "$composited" = yes ]; then
    xcompmgr >/dev/null 2>&1 &
    compositor=$!
    sleep 0.5
  fi
  for viewer in orlume quellet; do
    line="  $viewer, xcompmgr: $composited:"
    for mode in --root --background --overlay; do
      figures=""
      for round in $(seq "$rounds"); do
        "$build/$viewer/$viewer" "$mode" 2>/dev/null &
        program=$!
        sleep 0.5
        figures+=" $(share "$program" "$xvfb_pid" ${compositor:+"$compositor"})"
        kill "$program"
        wait "$program" 2>/dev/null || true
        program=""
      done
      line+=" $mode $(echo $figures | tr " " "\n" | sort -n | sed -n "1p;\$p" | paste -sd-)"
    done
    echo "$line"
  done
done
