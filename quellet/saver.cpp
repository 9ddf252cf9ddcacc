#include "saver.h"

#include "field.h"
#include "platform/ForeignWindow.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::chrono::milliseconds FramePause{100};

} // namespace

std::vector<TOption> SaverOptions()
{
    std::vector<TOption> options = TForeignWindow::CommandLineOptions();
    options.push_back({"solid", "", "as a screensaver, fill the shapes instead of outlining them"});
    return options;
}

std::optional<int> RunAsSaver(const TCommandLine& commandLine)
{
    const std::optional<std::string> id = commandLine.ValueOf("window-id");
    if (!id && !commandLine.Has("root")) {
        if (commandLine.Has("solid")) return commandLine.Refuse("option '--solid' needs --root or --window-id");
        return std::nullopt;
    }
    std::unique_ptr<TForeignWindow> screen;
    try {
        screen = TForeignWindow::Open(id);
    } catch (const std::invalid_argument& error) {
        return commandLine.Refuse(error.what());
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s: %s\n", commandLine.ProgramName().c_str(), error.what());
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
