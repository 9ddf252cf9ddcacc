#include "saver.h"

#include "field.h"
#include "platform/ForeignWindow.h"

#include <chrono>

namespace quellet {

namespace {

constexpr std::chrono::milliseconds FramePause{100};

} // namespace

std::vector<TOption> SaverOptions()
{
    std::vector<TOption> options = TSaverCommandLine::Options();
    options.push_back({"solid", "", "as a screensaver, fill the shapes instead of outlining them"});
    return options;
}

std::optional<int> RunAsSaver(const TCommandLine& commandLine)
{
    if (!TSaverCommandLine::Requested(commandLine)) return TSaverCommandLine::RefuseWithoutWindow(commandLine, {"solid"});
    TForeignWindow::TOpening opened = TForeignWindow::Open(commandLine);
    if (!opened.Window) return opened.Status;
    TForeignWindow& screen = *opened.Window;
    const TDrawMode mode = commandLine.Has("solid") ? TDrawMode::Solid : TDrawMode::Outline;
    SeedBlobs();
    BuildFalloffTable();
    TBitmap frame(FieldWidth, FieldHeight);
    // The first frame at once, then one after each pause.
    do {
        RenderFrame(frame, mode);
        screen.Present(frame);
        MoveBlobs();
    } while (screen.Wait(FramePause));
    // The window went away: the framework is done with the saver.
    return 0;
}

} // namespace quellet
