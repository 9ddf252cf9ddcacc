#!/usr/bin/env bash
# The smooth viewer's window beside the least a client can do to show the
# same frame (bench/bare_client: MIT-SHM, one round trip a frame), each
# drawing as fast as it can in a private X server under openbox: frames a
# second and processor time (program and server) per frame, in interleaved
# rounds, and orlume's over the bare client's. Writes BUILD/bench/window.json
# for the chart. Usage: bench/window.sh [BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds=3
rounds=3
measure() { "$build/bench/window_cost" "$seconds" "$@" 2>/dev/null | awk '/frames a second/ {print $1 "/" $5}'; }
bare="" pipelined="" orlume=""
for round in $(seq "$rounds"); do
  bare+=" $(measure "bare frames" "$build/bench/bare_client")"
  pipelined+=" $(measure "bare frames" "$build/bench/bare_client" --in-flight 16)"
  orlume+=" $(measure Metaballs "$build/orlume/orlume")"
done
python3 - "$bare" "$pipelined" "$orlume" "$rounds" "$build/bench/window.json" <<'PY'
import json, sys
parse = lambda text: [tuple(float(v) for v in pair.split("/")) for pair in text.split()]
bare, pipelined, orlume = parse(sys.argv[1]), parse(sys.argv[2]), parse(sys.argv[3])
span = lambda values, form: f"{form.format(min(values))}-{form.format(max(values))}"
print(f"The smooth frame in a window, over {sys.argv[4]} rounds (frames a second; us of processor a frame, program and X server):")
for name, runs in (("bare MIT-SHM client", bare), ("the same, 16 in flight", pipelined), ("orlume's window", orlume)):
    print(f"  {name + ':':24} {span([f for f, _ in runs], '{:.0f}')} frames a second, {span([c for _, c in runs], '{:.1f}')} us a frame")
for name, runs in (("the bare client", bare), ("the bare client with 16 in flight", pipelined)):
    print(f"  orlume over {name}, round by round: frames a second {span([o[0] / b[0] for o, b in zip(orlume, runs)], '{:.2f}')}, "
          f"processor a frame {span([o[1] / b[1] for o, b in zip(orlume, runs)], '{:.2f}')}")
mean = lambda runs: sum(c for _, c in runs) / len(runs)
with open(sys.argv[5], "w") as out:
    json.dump({"benchmarks": [{"run_name": "BM_WindowBareClient", "real_time": mean(bare), "time_unit": "us"},
                              {"run_name": "BM_WindowOrlume", "real_time": mean(orlume), "time_unit": "us"}]}, out)
PY
