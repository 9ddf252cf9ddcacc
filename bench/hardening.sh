#!/usr/bin/env bash
# Measures what the hardened build costs: the field benchmarks of the
# hardened build and of one built without hardening, run in turns, and each
# benchmark's mean time in the hardened build over the plain one.
# Usage: bench/hardening.sh [HARDENED-BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
hardened="${1:-build}"
plain=build-plain
rounds=3
cmake -S . -B "$plain" -DCMAKE_BUILD_TYPE=Release -DHARDENING=OFF -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$plain" --parallel "$(nproc)" --target orlume_bench quellet_bench >/dev/null
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
args=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_filter='RenderFrame|BuildFalloffTable')
for round in $(seq "$rounds"); do
  for build in "$hardened" "$plain"; do
    for bench in orlume_bench quellet_bench; do
      "$build/bench/$bench" "${args[@]}" --benchmark_out="$results/$(basename "$build").$bench.$round.json" >/dev/null 2>&1
    done
  done
done
python3 - "$results" "$(basename "$hardened")" "$(basename "$plain")" <<'PY'
import glob, json, os, sys
folder, hardened, plain = sys.argv[1:]
def means(build):
    times = {}
    for path in glob.glob(os.path.join(folder, build + ".*.json")):
        for run in json.load(open(path))["benchmarks"]:
            if run.get("aggregate_name") == "mean":
                times.setdefault(run["run_name"], []).append(run["real_time"])
    return {name: sum(values) / len(values) for name, values in times.items()}
a, b = means(hardened), means(plain)
print(f"{'benchmark':28} {'hardened':>12} {'plain':>12} {'ratio':>7}")
for name in sorted(a):
    if name in b:
        print(f"{name:28} {a[name]:12.1f} {b[name]:12.1f} {a[name] / b[name]:7.3f}")
PY
