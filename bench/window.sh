#!/usr/bin/env bash
# The smooth viewer's window beside the least a client can do to show the
# same frame (bench/bare_client: MIT-SHM, one round trip a frame; 16 puts
# in flight; and 16 in flight each of a fresh copy of the frame), each
# drawing as fast as it can in a private X server under openbox: frames a
# second and processor time (program and server) per frame, in interleaved
# rounds, and orlume's over the bare client's. Writes BUILD/bench/window.json
# for the chart. With --one-core, the X server, the window manager and the
# program all run on one processor core: no frame then crosses between
# cores' caches, nor waits for another core to wake, so the processor a
# frame is the work alone, steady from round to round.
# Usage: bench/window.sh [BUILD-DIRECTORY] [--one-core]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds=3
rounds=3
. scripts/lib/processor.sh
one_core_if_asked "${2:-}"
measure() { "${pin[@]}" "$build/bench/window_cost" "$seconds" "$@" 2>/dev/null | awk '/frames a second/ {print $1 "/" $5}'; }
bare="" pipelined="" fresh="" orlume=""
for round in $(seq "$rounds"); do
  bare+=" $(measure "bare frames" "$build/bench/bare_client")"
  pipelined+=" $(measure "bare frames" "$build/bench/bare_client" --in-flight 16)"
  fresh+=" $(measure "bare frames" "$build/bench/bare_client" --in-flight 16 --fresh)"
  orlume+=" $(measure Metaballs "$build/orlume/orlume")"
done
python3 - "$bare" "$pipelined" "$fresh" "$orlume" "$rounds" "$build/bench/window.json" <<'PY'
import json, sys
parse = lambda text: [tuple(float(v) for v in pair.split("/")) for pair in text.split()]
bare, pipelined, fresh, orlume = (parse(text) for text in sys.argv[1:5])
span = lambda values, form: f"{form.format(min(values))}-{form.format(max(values))}"
print(f"The smooth frame in a window, over {sys.argv[5]} rounds (frames a second; us of processor a frame, program and X server):")
for name, runs in (("bare MIT-SHM client", bare), ("the same, 16 in flight", pipelined),
                   ("the same, a fresh frame each", fresh), ("orlume's window", orlume)):
    print(f"  {name + ':':30} {span([f for f, _ in runs], '{:.0f}')} frames a second, {span([c for _, c in runs], '{:.1f}')} us a frame")
for name, runs in (("the bare client", bare), ("the bare client with 16 in flight", pipelined),
                   ("the bare client with 16 fresh frames in flight", fresh)):
    print(f"  orlume over {name}, round by round: frames a second {span([o[0] / b[0] for o, b in zip(orlume, runs)], '{:.2f}')}, "
          f"processor a frame {span([o[1] / b[1] for o, b in zip(orlume, runs)], '{:.2f}')}")
mean = lambda runs: sum(c for _, c in runs) / len(runs)
with open(sys.argv[6], "w") as out:
    json.dump({"benchmarks": [{"run_name": "BM_WindowBareClient", "real_time": mean(bare), "time_unit": "us"},
                              {"run_name": "BM_WindowOrlume", "real_time": mean(orlume), "time_unit": "us"}]}, out)
PY
