#!/usr/bin/env bash
# Checks the build graph: the fields, the X11 presenter, the screensaver
# modules and the screensaver programs depend on no Qt library, directly or
# through another target.
# Usage: dependency_test.sh SOURCE-DIRECTORY
set -euo pipefail
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cmake --graphviz=graph.dot -S "$1" -B build >/dev/null)
fail=0
for target in platform_core platform_x11 orlume_field quellet_field orlume_saver quellet_saver orlume_hack quellet_hack; do
  graph="$scratch/graph.dot.$target"
  [ -s "$graph" ] || { echo "FAIL: no graph of $target"; fail=1; continue; }
  ! grep -q 'Qt6' "$graph" || { echo "FAIL: $target depends on Qt:"; grep -o '"Qt6[^"]*"' "$graph" | sort -u; fail=1; }
done
[ "$fail" -eq 0 ] && echo "no Qt under the core, the fields, the X11 presenter, the screensaver modules or programs"
exit "$fail"
