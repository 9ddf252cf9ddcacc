#include "bench_main.h"
#include "field.h"
#include "platform/testing/ReplayRandomize.h"

#include <benchmark/benchmark.h>

using namespace quellet;

namespace {

void SetUpBlobs()
{
    const TReplayRandomize replay(1);
    SeedBlobs();
    BuildFalloffTable();
}

void BM_BuildFalloffTable(benchmark::State& state)
{
    for (auto _ : state) {
        BuildFalloffTable();
        benchmark::DoNotOptimize(FalloffTable.data());
    }
}
BENCHMARK(BM_BuildFalloffTable);

// The obvious frame: every pixel from PixelColourAt, written through Canvas.Pixels.
void BM_PixelColourAtFrame(benchmark::State& state)
{
    SetUpBlobs();
    TBitmap frame(FieldWidth, FieldHeight);
    for (auto _ : state) {
        for (int y = 0; y < FieldHeight; ++y)
            for (int x = 0; x < FieldWidth; ++x) frame.Canvas.Pixels[x][y] = PixelColourAt(x, y, TDrawMode::Solid);
        benchmark::DoNotOptimize(frame.ScanLine(0));
        MoveBlobs();
    }
}
BENCHMARK(BM_PixelColourAtFrame);

// The fast path: each blob's weights along a row as one contiguous run.
void BM_FastRenderFrame(benchmark::State& state)
{
    SetUpBlobs();
    TBitmap frame(FieldWidth, FieldHeight);
    for (auto _ : state) {
        RenderFrame(frame, TDrawMode::Solid);
        benchmark::DoNotOptimize(frame.ScanLine(0));
        MoveBlobs();
    }
}
BENCHMARK(BM_FastRenderFrame);

// Stands for the 100 ms pause, so that the ratio says how small a frame is beside it.
void BM_FramePause(benchmark::State& state)
{
    for (auto _ : state) state.SetIterationTime(0.1);
}
BENCHMARK(BM_FramePause)->UseManualTime()->Iterations(1);

const bool ratios = [] {
    Ratios().push_back({"BM_PixelColourAtFrame", "BM_FastRenderFrame", "faster than the obvious frame"});
    Ratios().push_back({"BM_FramePause/iterations:1/manual_time", "BM_FastRenderFrame",
                        "frames fit in the 100 ms pause (bar: 100x, under 1%)"});
    return true;
}();

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
