#!/usr/bin/env bash
# Measures each viewer's resident memory and processor use on X11 (Xvfb) and
# on Wayland (a headless weston), side by side: memory once the window is up,
# processor time over a few idle seconds, and on X11 also over a few seconds
# of animation (headless weston takes no synthetic input, so START cannot be
# pressed there); and each as a screensaver in the X11 root window, at its
# default pace. Usage: bench/footprint.sh [BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xserver.sh
. scripts/lib/processor.sh
build="${1:-build}"
watch=3

runtime="$(mktemp -d)"
chmod 700 "$runtime"
compositor=""
cleanup() {
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null || true
  stop_xvfb
  rm -rf "$runtime"
}
trap cleanup EXIT
start_xvfb
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=footprint --shell=desktop-shell.so >/dev/null 2>&1 &
compositor=$!
for _ in $(seq 100); do [ -S "$runtime/footprint" ] && break; sleep 0.05; done
[ -S "$runtime/footprint" ] || { echo "weston did not start" >&2; exit 1; }

# Prints the process's resident memory in MiB.
rss() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

printf "%-8s %-8s %12s %12s %16s\n" viewer display "RSS (MiB)" "idle cores" "animating cores"
for viewer in orlume quellet; do
  program="$build/$viewer/$viewer"
  "$program" -platform xcb 2>/dev/null &
  pid=$!
  window="$(window_of_pid "$pid")"
  [ -n "$window" ] || { echo "$viewer showed no window on X11" >&2; exit 1; }
  sleep 1
  memory="$(rss "$pid")"
  idle="$(share "$pid")"
  xdotool mousemove --window "$window" 363 20 click 1
  sleep 1
  busy="$(share "$pid")"
  kill -TERM "$pid"; wait "$pid" || true
  printf "%-8s %-8s %12s %12s %16s\n" "$viewer" X11 "$memory" "$idle" "$busy"

  XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=footprint "$program" -platform wayland 2>/dev/null &
  pid=$!
  sleep 2
  kill -0 "$pid" 2>/dev/null || { echo "$viewer did not start on Wayland" >&2; exit 1; }
  memory="$(rss "$pid")"
  idle="$(share "$pid")"
  kill -TERM "$pid"; wait "$pid" || true
  printf "%-8s %-8s %12s %12s %16s\n" "$viewer" Wayland "$memory" "$idle" "n/a"

  "$program" --root 2>/dev/null &
  pid=$!
  sleep 1
  memory="$(rss "$pid")"
  busy="$(share "$pid")"
  kill -TERM "$pid"; wait "$pid" || true
  printf "%-8s %-8s %12s %12s %16s\n" "$viewer" "--root" "$memory" "n/a" "$busy"
done
