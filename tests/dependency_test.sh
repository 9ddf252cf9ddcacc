#!/usr/bin/env bash
# Checks the build graph: the fields, the X11 presenter, the screensaver
# modules and the screensaver programs depend on no Qt library, directly or
# through another target; the saver's screen and command line, and GNOME's
# part, on no windowing system; no windowing part links another; and the windowing part
# over Qt links no X library itself, only the X11 part.
# Usage: dependency_test.sh SOURCE-DIRECTORY
set -euo pipefail
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cmake --graphviz=graph.dot -S "$1" -B build >/dev/null)
fail=0
for target in platform_core platform_saver platform_x11 platform_wayland platform_gnome platform_screens orlume_field quellet_field orlume_saver quellet_saver orlume_hack quellet_hack; do
  graph="$scratch/graph.dot.$target"
  [ -s "$graph" ] || { echo "FAIL: no graph of $target"; fail=1; continue; }
  ! grep -q 'Qt6' "$graph" || { echo "FAIL: $target depends on Qt:"; grep -o '"Qt6[^"]*"' "$graph" | sort -u; fail=1; }
done
! grep -qiE 'xcb|X11|wayland' "$scratch/graph.dot.platform_saver" ||
  { echo "FAIL: the saver's screen and command line depend on a windowing system"; fail=1; }
! grep -q '"platform_wayland"' "$scratch/graph.dot.platform_x11" || { echo "FAIL: the X11 part links the Wayland part"; fail=1; }
! grep -q '"platform_x11"' "$scratch/graph.dot.platform_wayland" || { echo "FAIL: the Wayland part links the X11 part"; fail=1; }
# GNOME's part speaks D-Bus alone: the windowing systems are the parts'.
! grep -qiE 'xcb|X11|wayland' "$scratch/graph.dot.platform_gnome" || { echo "FAIL: GNOME's part depends on a windowing system"; fail=1; }
# The edges out of the windowing part, by their comments: "platform -> TARGET".
direct="$(grep -o '// platform -> .*' "$scratch/graph.dot.platform" | sed 's|// platform -> ||' || true)"
! grep -qiE 'X11::|xcb' <<<"$direct" || { echo "FAIL: the windowing part links X itself:" $direct; fail=1; }
grep -qx 'platform_x11' <<<"$direct" || { echo "FAIL: the windowing part does not show frames through the X11 part"; fail=1; }
[ "$fail" -eq 0 ] && echo "no Qt under the core, the fields, the saver's parts, the screensaver modules or programs; no windowing part under another; no X library under the windowing part but the X11 part"
exit "$fail"
