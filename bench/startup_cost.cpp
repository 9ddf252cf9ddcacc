// What starting a screensaver program costs, as a framework starts one for
// each monitor and again at each change of program: the time from starting
// it to its first drawing into a 600 x 600 window of a private X server, as
// the server reports it, then, half a second later, its resident memory and
// the shared libraries it has mapped. Usage: startup_cost COMMAND... (the
// window's id replaces the word ID).
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <set>
#include <string>
#include <vector>

namespace {

// The shared libraries a process has mapped.
std::size_t LibrariesOf(int pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos) libraries.insert(line.substr(path));
    }
    return libraries.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND...\n", argv[0]);
        return 2;
    }
    constexpr int WindowSize = 600;
    const XSession x;
    Display* display = x.Connection();
    const unsigned long window = CreatePlainWindow(display, WindowSize, WindowSize);
    int damageEvent = 0;
    int damageError = 0;
    if (XDamageQueryExtension(display, &damageEvent, &damageError) == False) return 1;
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent ignored;
        XNextEvent(display, &ignored);
    }
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) command.push_back(std::strcmp(argv[i], "ID") == 0 ? std::to_string(window) : argv[i]);

    const auto start = std::chrono::steady_clock::now();
    const ChildProcess program(command, -1, x.RuntimeDir() + "/program.stderr");
    bool drawn = false;
    while (!drawn && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 10);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            drawn = drawn || event.type == damageEvent + XDamageNotify;
        }
    }
    const std::chrono::duration<double, std::milli> firstFrame = std::chrono::steady_clock::now() - start;
    if (!drawn || !program.Running()) {
        std::fprintf(stderr, "the program drew nothing or ended:\n%s", FileText(x.RuntimeDir() + "/program.stderr").c_str());
        return 1;
    }
    Pause(std::chrono::milliseconds(500));
    std::printf("%.2f ms to the first frame, %ld KiB resident, %zu shared libraries\n", firstFrame.count(),
                program.MemoryKiB("VmRSS"), LibrariesOf(program.Pid()));
    return 0;
}
