#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks and runs them: the fields on
# their own, and the smooth viewer's loop on the offscreen platform and in
# Xvfb. Writes build/bench/*.json and the chart docs/frame-time.svg.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/lib/xserver.sh
scripts/install-deps.sh bench
scripts/build.sh -DBUILD_BENCHMARKS=ON -DBUILD_TESTING=ON
out=build/bench
# Repetitions in random order, so that a machine that speeds up or slows down
# during the run spreads over every benchmark alike.
args=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)

"$out/orlume_bench" "${args[@]}" --benchmark_out="$out/orlume.json"
"$out/quellet_bench" "${args[@]}" --benchmark_out="$out/quellet.json"
echo "The smooth viewer's loop on the offscreen platform:"
"$out/orlume_loop_bench" "${args[@]}" --benchmark_out="$out/orlume-loop.json"

echo "The smooth viewer's loop in Xvfb:"
trap stop_xvfb EXIT
start_xvfb
QT_QPA_PLATFORM=xcb "$out/orlume_loop_bench" "${args[@]}" --benchmark_out="$out/orlume-loop-xvfb.json"

stop_xvfb
echo "The smooth viewer's window beside a bare MIT-SHM client, on one core:"
bench/window.sh build --one-core
echo "The same on two cores:"
bench/window.sh build

python3 bench/chart.py docs/frame-time.svg "$out/orlume.json" "$out/orlume-loop.json" "$out/quellet.json" "$out/window.json"
echo "Chart: docs/frame-time.svg"

echo "Memory and processor use on X11 and on Wayland:"
bench/footprint.sh build

echo "The screensaver mode beside the peer hack:"
bench/saver.sh build
echo "The same on one core:"
bench/saver.sh build --one-core

echo "Starting a screensaver program beside the peer hack:"
bench/startup.sh build

echo "The desktop's background beside the screensaver mode on the root window:"
bench/background.sh build

echo "On Wayland, shown and unseen:"
bench/wayland.sh build

echo "What the hardened build costs (time per frame in ns, hardened over plain):"
bench/hardening.sh build
