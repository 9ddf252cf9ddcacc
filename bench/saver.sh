#!/usr/bin/env bash
# The screensaver mode's cost side by side with the peer hack from Debian's
# xscreensaver-data (MetaBalls), each drawing as fast as it can into the same
# 600 x 600 window of a private X server: processor time of the program and
# the server per megapixel drawn, in interleaved rounds, and each viewer's
# over the peer's. Usage: bench/saver.sh [BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds=3
rounds=3
peer=/usr/libexec/xscreensaver/metaballs
cost() { "$build/bench/saver_cost" "$seconds" "$@" 2>/dev/null | awk '/ms of processor per megapixel/ {print $1}'; }
declare -A figures
for round in $(seq "$rounds"); do
  figures[shared]+=" $(cost "$build/orlume/orlume" --window-id ID --delay 0)"
  figures[connection]+=" $(cost --no-shared-memory "$build/orlume/orlume" --window-id ID --delay 0)"
  [ -x "$peer" ] && figures[peer]+=" $(cost "$peer" -window-id ID -delay 0)"
done
python3 - "${figures[shared]}" "${figures[connection]}" "${figures[peer]:-}" "$rounds" <<'PY'
import sys
shared, connection, peer = ([float(v) for v in text.split()] for text in sys.argv[1:4])
span = lambda values: f"{min(values):.2f}-{max(values):.2f}"
print(f"ms of processor (program and X server) per megapixel drawn, over {sys.argv[4]} rounds:")
print(f"  orlume --delay 0, shared memory:       {span(shared)}")
print(f"  orlume --delay 0, the connection only: {span(connection)}")
if peer:
    print(f"  the peer, MetaBalls -delay 0:          {span(peer)}")
    print(f"  orlume over the peer, round by round:  {span([a / b for a, b in zip(shared, peer)])}")
PY
