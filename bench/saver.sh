#!/usr/bin/env bash
# The screensaver mode's cost side by side with the peer hack from Debian's
# xscreensaver-data (MetaBalls), each drawing as fast as it can into the same
# window of a private X server (600 x 600, 1920 x 1080 and 3840 x 2160):
# processor time of the program and the server per megapixel drawn, in
# interleaved rounds, and the screensaver program's over the peer's; at
# 600 x 600 also through the connection, on a server without MIT-SHM.
# With --one-core, the server and the program run on one processor core.
# Usage: bench/saver.sh [BUILD-DIRECTORY] [--one-core]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
. scripts/lib/processor.sh
one_core_if_asked "${2:-}"
seconds=3
rounds=3
peer=/usr/libexec/xscreensaver/metaballs
sizes=(600x600 1920x1080 3840x2160)
cost() { "${pin[@]}" "$build/bench/saver_cost" "$seconds" "$@" 2>/dev/null | awk '/ms of processor per megapixel/ {print $1}'; }
declare -A figures
for round in $(seq "$rounds"); do
  for size in "${sizes[@]}"; do
    figures[orlume $size]+=" $(cost --size "$size" "$build/orlume/hack/orlume" --window-id ID --delay 0)"
    [ -x "$peer" ] && figures[peer $size]+=" $(cost --size "$size" "$peer" -window-id ID -delay 0)"
  done
  figures[connection]+=" $(cost --no-shared-memory "$build/orlume/hack/orlume" --window-id ID --delay 0)"
done
arguments=("$rounds" "${figures[connection]}")
for size in "${sizes[@]}"; do arguments+=("$size" "${figures[orlume $size]}" "${figures[peer $size]:-}"); done
python3 - "${arguments[@]}" <<'PY'
import sys
rounds, connection, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
values = lambda text: [float(v) for v in text.split()]
span = lambda numbers: f"{min(numbers):.2f}-{max(numbers):.2f}"
print(f"ms of processor (program and X server) per megapixel drawn, over {rounds} rounds:")
for at in range(0, len(rest), 3):
    size, orlume, peer = rest[at], values(rest[at + 1]), values(rest[at + 2])
    line = f"  {size:>9}: orlume --delay 0 {span(orlume)}"
    if peer:
        line += f", the peer MetaBalls -delay 0 {span(peer)}, orlume over the peer round by round {span([a / b for a, b in zip(orlume, peer)])}"
    print(line)
print(f"    600x600: orlume through the connection only (no MIT-SHM) {span(values(connection))}")
PY
