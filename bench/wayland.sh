#!/usr/bin/env bash
# On Wayland (Debian's sway, headless, run as an unprivileged user when this
# runs as root): the share of a core that orlume's animating window and
# orlume's desktop background use while shown, and while nothing shows them
# (the window's workspace hidden; the background under a fullscreen window
# on one output, the other output gone); and the overlay beside the
# background at the default pace. Usage: bench/wayland.sh [BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/processor.sh
build="$(realpath "${1:-build}")"
watch=3
runtime="$(mktemp -d /tmp/metaballs-wayland-XXXXXX)"
sway_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$runtime"
  sway_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --pdeathsig KILL --)
fi
printf 'output HEADLESS-1 mode 1024x768 position 0 0\noutput HEADLESS-2 mode 1280x720 position 1024 0 scale 2\ndefault_border none\n' >"$runtime/config"
chmod 644 "$runtime/config"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
"${sway_user[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 sway -c "$runtime/config" >"$runtime/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do ls "$runtime"/sway-ipc.* >/dev/null 2>&1 && ls "$runtime" | grep -qE '^wayland-[0-9]+$' && break; sleep 0.05; done
export XDG_RUNTIME_DIR="$runtime" SWAYSOCK="$(ls "$runtime"/sway-ipc.*)" WAYLAND_DISPLAY="$(ls "$runtime" | grep -E '^wayland-[0-9]+$')"
unset DISPLAY

QT_QPA_PLATFORM=wayland "$build/orlume/orlume" 2>/dev/null &
window=$!
pids+=("$window")
for _ in $(seq 200); do swaymsg -t get_tree | grep -q '"app_id": "orlume"' && break; sleep 0.05; done
swaymsg '[app_id="orlume"] focus' >/dev/null
wtype -s 200 -P space -s 100 -p space -s 200
shown="$(share "$window")"
swaymsg workspace 3 >/dev/null
sleep 0.5
hidden="$(share "$window")"
echo "orlume's window, animating: shown $shown of a core, its workspace hidden $hidden"
kill "$window"
swaymsg workspace 1 >/dev/null

# At the default pace, the overlay beside the background, each shown on both outputs.
line="at the default pace, shown on both outputs:"
for mode in --background --overlay; do
  "$build/orlume/orlume" "$mode" 2>/dev/null &
  program=$!
  pids+=("$program")
  sleep 1
  line+=" orlume $mode $(share "$program") of a core;"
  kill "$program"
  wait "$program" 2>/dev/null || true
done
echo "$line"

"$build/orlume/orlume" --background --delay 0 2>/dev/null &
background=$!
pids+=("$background")
sleep 1
drawn="$(share "$background")"
swaymsg output HEADLESS-2 disable >/dev/null
QT_QPA_PLATFORM=wayland "$build/quellet/quellet" 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do swaymsg -t get_tree | grep -q '"app_id": "quellet"' && break; sleep 0.05; done
swaymsg '[app_id="quellet"] fullscreen enable' >/dev/null
sleep 0.5
unseen="$(share "$background")"
echo "orlume --background --delay 0: shown $drawn of a core, unseen $unseen"
