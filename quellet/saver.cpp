#include "saver.h"

#include "field.h"
#include "platform/SaverCommandLine.h"
#include "platform/SaverScreens.h"

#include <array>
#include <chrono>
#include <vector>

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
    TSaverScreenOpening opened = OpenSaverScreen(commandLine);
    if (!opened.Screen) return opened.Status;
    TSaverScreen& screen = *opened.Screen;
    const TDrawMode mode = commandLine.Has("solid") ? TDrawMode::Solid : TDrawMode::Outline;
    BuildFalloffTable();
    // One animation of its own blobs for each monitor the window spans.
    std::vector<std::array<TFastBlob, BlobCount>> animations;
    TBitmap frame(FieldWidth, FieldHeight);
    // The first frame at once, then one after each pause.
    do {
        while (animations.size() < static_cast<std::size_t>(screen.Animations())) {
            SeedBlobs();
            animations.push_back(BlobSet);
        }
        animations.resize(static_cast<std::size_t>(screen.Animations()));
        for (std::size_t each = 0; each < animations.size(); ++each) {
            if (!screen.Wants(static_cast<int>(each))) continue;
            BlobSet = animations[each];
            RenderFrame(frame, mode);
            screen.Present(frame, static_cast<int>(each));
            MoveBlobs();
            animations[each] = BlobSet;
        }
    } while (screen.Wait(FramePause));
    // The window went away: the framework is done with the saver.
    return 0;
}

} // namespace quellet
