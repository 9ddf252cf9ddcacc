#include "bench_main.h"
#include "blobs.h"
#include "field.h"
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/testing/FormTesting.h"
#include "platform/testing/ReplayRandomize.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

using namespace orlume;

namespace {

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
    const TReplayRandomize replay(1);
    SeedBlobs();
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

} // namespace

// Runs the loop on Qt's offscreen platform unless the environment asks for another.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int toolkitArgc = 1;
    const TCommandLine commandLine({.Name = "orlume_loop_bench"});
    Application.Initialize(toolkitArgc, argv, commandLine);
    const int status = RunBenchmarks(argc, argv);
    FinalizeApplication();
    return status;
}
