#include "saver.h"

#include "field.h"
#include "platform/ForeignWindow.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::chrono::milliseconds FramePause{100};

int Refuse(const std::string& what)
{
    std::fprintf(stderr, "quellet: %s\nTry 'quellet --help' for more.\n", what.c_str());
    return 2;
}

} // namespace

std::vector<TOption> SaverOptions()
{
    return {{"root", "", "draw as a screensaver in XSCREENSAVER_WINDOW, or else the root window"},
            {"window-id", "ID", "draw as a screensaver in the window ID (decimal, or 0x hex)"},
            {"solid", "", "as a screensaver, fill the shapes instead of outlining them"}};
}

std::optional<int> RunAsSaver(const TCommandLine& commandLine)
{
    const std::optional<std::string> id = commandLine.ValueOf("window-id");
    if (!id && !commandLine.Has("root")) {
        if (commandLine.Has("solid")) return Refuse("option '--solid' needs --root or --window-id");
        return std::nullopt;
    }
    std::optional<unsigned long> window;
    if (id && !(window = TForeignWindow::ParseWindowId(*id))) return Refuse("'" + *id + "' is not a window id");

    std::unique_ptr<TForeignWindow> screen;
    try {
        screen = window ? std::make_unique<TForeignWindow>(*window) : TForeignWindow::Root();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "quellet: %s\n", error.what());
        return 1;
    }
    const TDrawMode mode = commandLine.Has("solid") ? TDrawMode::Solid : TDrawMode::Outline;
    SeedBlobs();
    BuildFalloffTable();
    TBitmap frame(FieldWidth, FieldHeight);
    while (screen->Wait(FramePause)) {
        RenderFrame(frame, mode);
        screen->Present(frame);
        MoveBlobs();
    }
    return screen->ExitStatus();
}
