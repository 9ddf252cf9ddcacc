// What a window showing the smooth frame costs: a program started in a
// private X server (with a window manager), its window found by title and
// sent Space (which starts the smooth viewer), then watched for a few
// seconds: the frames the server reports drawn into the frame's area, a
// second, and the processor time of the program and the server together per
// frame. The frame's area is the 200 x 200 window at the top-left of the
// program's window where there is one (the frames go into it), or else the
// window's own top-left corner. Usage: window_cost SECONDS TITLE COMMAND...
#include "processor_use.h"
#include "x_session.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SECONDS TITLE COMMAND...\n", argv[0]);
        return 2;
    }
    constexpr int FrameSide = 200;
    const std::chrono::seconds watched{std::stoi(argv[1])};
    const XSession x;
    const ChildProcess program(std::vector<std::string>(argv + 3, argv + argc), -1, x.RuntimeDir() + "/program.stderr");
    const unsigned long window = FindWindow(argv[2]);
    if (window == 0) {
        std::fprintf(stderr, "no window titled %s:\n%s", argv[2], FileText(x.RuntimeDir() + "/program.stderr").c_str());
        return 1;
    }
    RunCommand("xdotool windowactivate --sync " + std::to_string(window) + " key space 2>/dev/null");
    unsigned long frameWindow = window;
    for (const WindowBox& child : ChildWindows(x.Connection(), window))
        if (child.x == 0 && child.y == 0 && child.width == FrameSide && child.height == FrameSide) frameWindow = child.id;
    // A second to settle, then the watch.
    CountDrawings(x.Connection(), frameWindow, 0, 0, FrameSide, FrameSide, std::chrono::seconds(1));
    int frames = 0;
    const ProcessorUse use =
        WhileWatching(program, x, [&] { frames = CountDrawings(x.Connection(), frameWindow, 0, 0, FrameSide, FrameSide, watched); });
    if (!program.Running() || frames <= 0) {
        std::fprintf(stderr, "the program drew nothing or ended:\n%s", FileText(x.RuntimeDir() + "/program.stderr").c_str());
        return 1;
    }
    std::printf("%.0f frames a second, %.1f us of processor a frame (%d frames in %lld s, %.0f ms of processor, %.0f%% of it the program's)\n",
                frames / static_cast<double>(watched.count()), 1000.0 * use.Milliseconds / frames, frames,
                static_cast<long long>(watched.count()), use.Milliseconds, 100.0 * use.ProgramShare);
    return 0;
}
