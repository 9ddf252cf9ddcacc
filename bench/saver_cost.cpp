// What a screensaver costs: a program drawing into a window of a private X
// server (600 x 600 unless --size WIDTHxHEIGHT says otherwise; the screen is
// made as large), as fast as it can, for a few seconds; the processor time
// of the program and of the server together, per megapixel the server
// reports drawn. Usage: saver_cost SECONDS [--size WxH] [--no-shared-memory]
// COMMAND... (the window's id replaces the word ID).
#include "processor_use.h"
#include "x_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS [--size WxH] [--no-shared-memory] COMMAND...\n", argv[0]);
        return 2;
    }
    const std::chrono::seconds watched{std::stoi(argv[1])};
    int first = 2;
    int width = 600;
    int height = 600;
    std::vector<std::string> serverOptions;
    if (first + 1 < argc && std::strcmp(argv[first], "--size") == 0) {
        if (std::sscanf(argv[first + 1], "%dx%d", &width, &height) != 2) return 2;
        // A screen at least as large as the window, so that all of it is shown.
        serverOptions = {"-screen", "0", std::to_string(std::max(width, 1024)) + "x" + std::to_string(std::max(height, 768)) + "x24"};
        first += 2;
    }
    if (first < argc && std::strcmp(argv[first], "--no-shared-memory") == 0) {
        serverOptions.insert(serverOptions.end(), {"-extension", "MIT-SHM"});
        ++first;
    }
    const XSession x(24, serverOptions);
    const unsigned long window = CreatePlainWindow(x.Connection(), width, height);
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
