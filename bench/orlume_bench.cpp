#include "bench_main.h"
#include "field.h"
#include "platform/testing/ReplayRandomize.h"

#include <benchmark/benchmark.h>

using namespace orlume;

namespace {

void SetUpBlobs()
{
    const TReplayRandomize replay(1);
    SeedBlobs();
}

// The obvious frame: every pixel from ShadeAt, written through Canvas.Pixels.
void BM_ShadeAtFrame(benchmark::State& state)
{
    SetUpBlobs();
    TBitmap frame(FieldSize, FieldSize);
    for (auto _ : state) {
        for (int y = 0; y < FieldSize; ++y)
            for (int x = 0; x < FieldSize; ++x) frame.Canvas.Pixels[x][y] = ShadeAt(x, y) * GreyStep;
        benchmark::DoNotOptimize(frame.ScanLine(0));
        MoveBlobs();
    }
}
BENCHMARK(BM_ShadeAtFrame);

// The first step: the same arithmetic, written by row pointer.
void BM_ShadeAtRows(benchmark::State& state)
{
    SetUpBlobs();
    TBitmap frame(FieldSize, FieldSize);
    for (auto _ : state) {
        for (int y = 0; y < FieldSize; ++y) {
            TPixel* row = frame.ScanLine(y);
            for (int x = 0; x < FieldSize; ++x) row[x] = PixelOf(ShadeAt(x, y) * GreyStep);
        }
        benchmark::DoNotOptimize(frame.ScanLine(0));
        MoveBlobs();
    }
}
BENCHMARK(BM_ShadeAtRows);

// The fast path: byte stamps of each radius added modulo 160, levels spread to greys by shuffles.
void BM_RenderFrame(benchmark::State& state)
{
    SetUpBlobs();
    TBitmap frame(FieldSize, FieldSize);
    for (auto _ : state) {
        RenderFrame(frame);
        benchmark::DoNotOptimize(frame.ScanLine(0));
        MoveBlobs();
    }
}
BENCHMARK(BM_RenderFrame);

const bool ratios = [] {
    Ratios().push_back({"BM_ShadeAtFrame", "BM_RenderFrame", "faster than the obvious frame (bar: 50x)"});
    Ratios().push_back({"BM_ShadeAtFrame", "BM_ShadeAtRows", "from row pointers alone"});
    return true;
}();

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
