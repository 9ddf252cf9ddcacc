#!/usr/bin/env bash
# Starts a viewer under a headless Wayland compositor (weston), checks that it
# shows its "Metaballs" window with its own app id without loading the GL
# stack, and that it ends cleanly when the session asks it to (SIGTERM).
# Usage: wayland_test.sh VIEWER-PATH
set -euo pipefail
viewer="$1"
name="$(basename "$viewer")"
runtime="$(mktemp -d)"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
socket="metaballs-test"
cleanup() {
  [ -n "${compositor:-}" ] && kill "$compositor" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

weston --backend=headless-backend.so --socket="$socket" --shell=desktop-shell.so >"$runtime/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do [ -S "$runtime/$socket" ] && break; sleep 0.05; done
[ -S "$runtime/$socket" ] || { echo "weston did not start"; cat "$runtime/weston.log"; exit 1; }

WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$viewer" 2>"$runtime/client.log" &
program=$!
shown=""
for _ in $(seq 100); do
  if grep -q 'set_title("Metaballs")' "$runtime/client.log" && grep -q 'wl_surface@[0-9]*\.commit' "$runtime/client.log"; then
    shown=yes
    break
  fi
  sleep 0.05
done
sleep 0.3
# The window paints with the processor into shared memory, so no GL
# implementation is loaded (the toolkit links only the small dispatch
# libraries of the GL vendor-neutral loader).
gl=""
[ -r "/proc/$program/maps" ] &&
  gl="$(grep -oE '[^ ]*(libEGL_|libGLX_|libgbm|libglapi|libgallium|/dri/)[^ ]*' "/proc/$program/maps" | sort -u || true)"
kill -TERM "$program"
status=0
wait "$program" || status=$?

fail=0
[ -n "$shown" ] || { echo "FAIL: $name showed no Metaballs window"; fail=1; }
grep -q "set_app_id(\"$name\")" "$runtime/client.log" || { echo "FAIL: $name did not give its app id"; fail=1; }
[ "$status" -eq 0 ] || { echo "FAIL: $name ended with status $status"; fail=1; }
[ -z "$gl" ] || { echo "FAIL: $name loaded a GL implementation:" $gl; fail=1; }
! grep -q "client buffer integration" "$runtime/client.log" || { echo "FAIL: $name passed on the notice of no buffer integration"; fail=1; }
if [ "$fail" -ne 0 ]; then
  grep -v '^\[' "$runtime/client.log" | head -20
  exit 1
fi
echo "$name: window shown under Wayland, app id $name, no GL implementation loaded, ended cleanly"
