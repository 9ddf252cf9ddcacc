#include "bench_main.h"
#include "blobs.h"
#include "field.h"
#include "platform/Application.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void SetUpBlobs()
{
    RandomizeFrom(1);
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

// The fast path: tables by squared distance, each disc stamped into 16-bit sums.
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

// One whole turn of the animation loop on the real window: render, hand the
// frame to Image1, process messages (which paints it), move the blobs. The
// counter render_share is the render's part of the same turns, timed inside
// them, so that it does not depend on how busy the machine was between runs;
// render_us is the render's own time per turn.
void BM_FrameLoop(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    TForm1 form;
    form.Show();
    SetUpBlobs();
    TBitmap frame(FieldSize, FieldSize);
    Clock::duration rendering{}, turns{};
    for (auto _ : state) {
        const auto start = Clock::now();
        RenderFrame(frame);
        const auto rendered = Clock::now();
        form.Image1.Picture.Graphic = frame;
        Application.ProcessMessages();
        MoveBlobs();
        rendering += rendered - start;
        turns += Clock::now() - start;
    }
    state.counters["render_share"] = std::chrono::duration<double>(rendering) / std::chrono::duration<double>(turns);
    state.counters["render_us"] = std::chrono::duration<double, std::micro>(rendering).count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameLoop);

const bool ratios = [] {
    Ratios().push_back({"BM_ShadeAtFrame", "BM_RenderFrame", "faster than the obvious frame (bar: 50x)"});
    Ratios().push_back({"BM_ShadeAtFrame", "BM_ShadeAtRows", "from row pointers alone"});
    Ratios().push_back({"BM_FrameLoop", "BM_RenderFrame", "whole loop turn / render, from separate runs (see render_share)"});
    return true;
}();

} // namespace
