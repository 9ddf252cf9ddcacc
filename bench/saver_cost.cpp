// What a screensaver costs: a program drawing into a 600 x 600 window of a
// private X server, as fast as it can, for a few seconds; the processor time
// of the program and of the server together, per megapixel the server
// reports drawn. Usage: saver_cost SECONDS COMMAND... (the window's id
// replaces the word ID), or saver_cost SECONDS --no-shared-memory COMMAND...
// for a server without MIT-SHM.
#include "processor_use.h"
#include "x_session.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS [--no-shared-memory] COMMAND...\n", argv[0]);
        return 2;
    }
    constexpr int WindowSize = 600;
    const std::chrono::seconds watched{std::stoi(argv[1])};
    int first = 2;
    std::vector<std::string> serverOptions;
    if (std::strcmp(argv[first], "--no-shared-memory") == 0) {
        serverOptions = {"-extension", "MIT-SHM"};
        ++first;
    }
    const XSession x(24, serverOptions);
    const unsigned long window = CreatePlainWindow(x.Connection(), WindowSize, WindowSize);
    std::vector<std::string> command;
    for (int i = first; i < argc; ++i) command.push_back(std::strcmp(argv[i], "ID") == 0 ? std::to_string(window) : argv[i]);
    const ChildProcess program(command, -1, x.RuntimeDir() + "/program.stderr");
    // A second to settle, then the watch.
    DrawnArea(x.Connection(), window, std::chrono::seconds(1));
    long long area = 0;
    const ProcessorUse use = WhileWatching(program, x, [&] { area = DrawnArea(x.Connection(), window, watched); });
    if (!program.Running() || area <= 0) {
        std::fprintf(stderr, "the program drew nothing or ended:\n%s", FileText(x.RuntimeDir() + "/program.stderr").c_str());
        return 1;
    }
    const double megapixels = area / 1e6;
    std::printf("%.2f ms of processor per megapixel (%.0f megapixels in %lld s, %.0f ms of processor, %.0f%% of it the program's)\n",
                use.Milliseconds / megapixels, megapixels, static_cast<long long>(watched.count()), use.Milliseconds,
                100.0 * use.ProgramShare);
    return 0;
}
