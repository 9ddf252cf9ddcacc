#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks and runs them: the fields on
# their own, and the smooth viewer's loop on the offscreen platform and in
# Xvfb. Writes build/bench/*.json and the chart docs/frame-time.svg.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh bench
scripts/build.sh -DBUILD_BENCHMARKS=ON
out=build/bench
args=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)

"$out/orlume_bench" "${args[@]}" --benchmark_out="$out/orlume.json"
"$out/quellet_bench" "${args[@]}" --benchmark_out="$out/quellet.json"

echo "The smooth viewer's loop in Xvfb:"
Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=:97 QT_QPA_PLATFORM=xcb "$out/orlume_bench" "${args[@]}" --benchmark_filter='RenderFrame|FrameLoop' \
  --benchmark_out="$out/orlume-xvfb.json"

python3 bench/chart.py docs/frame-time.svg "$out/orlume.json" "$out/quellet.json"
echo "Chart: docs/frame-time.svg"
