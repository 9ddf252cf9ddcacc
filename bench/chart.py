#!/usr/bin/env python3
"""Draws the frame time of each approach from Google Benchmark JSON files as an SVG bar chart."""
import json
import math
import sys

LABELS = {
    "BM_ShadeAtFrame": "orlume: ShadeAt per pixel, Canvas.Pixels (the obvious code)",
    "BM_ShadeAtRows": "orlume: ShadeAt per pixel, row pointers",
    "BM_RenderFrame": "orlume: RenderFrame (byte stamps, levels mod 160, shuffles)",
    "BM_FrameLoop": "orlume: one whole loop turn, offscreen (render, hand-over, paint)",
    "BM_WindowBareClient": "bare MIT-SHM client in Xvfb: processor a frame, with the server",
    "BM_WindowOrlume": "orlume's window in Xvfb: processor a frame, with the server",
    "BM_PixelColourAtFrame": "quellet: PixelColourAt per pixel (the obvious code)",
    "BM_FastRenderFrame": "quellet: RenderFrame (mirrored table rows)",
    "BM_BuildFalloffTable": "quellet: BuildFalloffTable (once a run)",
}


def mean_times(paths):
    times = {}
    for path in paths:
        with open(path) as handle:
            for run in json.load(handle)["benchmarks"]:
                name = run["run_name"]
                if name not in LABELS:
                    continue
                if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "mean":
                    continue
                scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[run["time_unit"]]
                times[name] = run["real_time"] * scale
    return [(LABELS[name], times[name]) for name in LABELS if name in times]


def svg(bars):
    width, left, bar, gap, top = 900, 470, 22, 10, 40
    height = top + len(bars) * (bar + gap) + 40
    longest = max(math.log10(t) for _, t in bars) + 0.5
    span = width - left - 90
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" font-family="sans-serif" font-size="13">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{width / 2}" y="22" text-anchor="middle" font-size="15">Time per frame (microseconds, log scale)</text>']
    for i, (label, micros) in enumerate(bars):
        y = top + i * (bar + gap)
        length = max(2.0, (math.log10(micros) + 1) / (longest + 1) * span)
        out.append(f'<text x="{left - 8}" y="{y + bar * 0.7}" text-anchor="end">{label}</text>')
        out.append(f'<rect x="{left}" y="{y}" width="{length:.1f}" height="{bar}" fill="#4a72b0"/>')
        out.append(f'<text x="{left + length + 6:.1f}" y="{y + bar * 0.7}">{micros:,.1f}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: chart.py OUTPUT.svg BENCHMARK.json...")
    bars = mean_times(sys.argv[2:])
    if not bars:
        sys.exit("chart.py: no known benchmarks in the input")
    with open(sys.argv[1], "w") as handle:
        handle.write(svg(bars))


if __name__ == "__main__":
    main()
