#!/usr/bin/env bash
# Starting a screensaver program, side by side with the peer hack from
# Debian's xscreensaver-data (MetaBalls): the time to the first frame in a
# 600 x 600 window of a private X server, the resident memory and the shared
# libraries mapped, for the screensaver program that frameworks start, the
# window program in its screensaver mode, and the peer, in interleaved
# rounds, with each over the peer's. Usage: bench/startup.sh [BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
rounds=15
peer=/usr/libexec/xscreensaver/metaballs
[ -x "$peer" ] || { echo "the peer $peer is not installed (xscreensaver-data)" >&2; exit 1; }
# The window manager of the private server talks on standard output too.
cost() { "$build/bench/startup_cost" "$@" 2>/dev/null | grep ' ms to the first frame'; }
declare -A figures
for round in $(seq "$rounds"); do
  figures[hack]+="$(cost "$build/orlume/hack/orlume" --window-id ID)"$'\n'
  figures[window]+="$(cost "$build/orlume/orlume" --window-id ID)"$'\n'
  figures[peer]+="$(cost "$peer" -window-id ID)"$'\n'
done
python3 - "${figures[hack]}" "${figures[window]}" "${figures[peer]}" "$rounds" <<'PY'
import sys
def parse(text):
    rows = [line.split() for line in text.strip().splitlines()]
    return [float(r[0]) for r in rows], [float(r[6]) / 1024 for r in rows], [int(r[9]) for r in rows]
hack, window, peer = (parse(text) for text in sys.argv[1:4])
span = lambda values, digits=1: f"{min(values):.{digits}f}-{max(values):.{digits}f}"
print(f"starting a screensaver program, over {sys.argv[4]} rounds: first frame (ms), resident (MiB), shared libraries")
for name, (first, resident, libraries) in (("orlume, the screensaver program", hack), ("orlume --window-id, the window program", window), ("the peer, MetaBalls", peer)):
    print(f"  {name:40} {span(first)} ms  {span(resident)} MiB  {span(libraries, 0)}")
median = lambda values: sorted(values)[len(values) // 2]
for name, (first, resident, _) in (("the screensaver program", hack), ("the window program", window)):
    ratios = [a / b for a, b in zip(first, peer[0])]
    print(f"  {name} over the peer, round by round: first frame {span(ratios, 2)} (median {median(ratios):.2f}), "
          f"resident {span([a / b for a, b in zip(resident, peer[1])], 2)}")
PY
