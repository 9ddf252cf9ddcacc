#include "saver.h"

#include "field.h"
#include "platform/SaverCommandLine.h"
#include "platform/SaverLoop.h"
#include "platform/SaverScreens.h"

#include <chrono>
#include <memory>
#include <vector>

namespace quellet {

namespace {

constexpr std::chrono::milliseconds FramePause{100};

// An animation of blobs of its own, for one part of the screen.
class TFastAnimation final : public TSaverAnimation {
public:
    explicit TFastAnimation(TDrawMode mode) : mode_(mode) { SeedBlobs(blobs_); }
    const TBitmap& Render() override
    {
        RenderFrame(frame_, blobs_, mode_);
        return frame_;
    }
    void Step() override { MoveBlobs(blobs_); }

private:
    TDrawMode mode_;
    TFastBlobs blobs_{};
    TBitmap frame_{FieldWidth, FieldHeight};
};

} // namespace

std::vector<TOption> SaverOptions()
{
    std::vector<TOption> options = TSaverCommandLine::Options();
    options.push_back({"solid", "", "as a screensaver, fill the shapes instead of outlining them"});
    return options;
}

std::optional<int> RunAsSaver(const TCommandLine& commandLine)
{
    const TDrawMode mode = commandLine.Has("solid") ? TDrawMode::Solid : TDrawMode::Outline;
    // Built once, for every animation of the screen; a moment's work.
    BuildFalloffTable();
    return RunSaverMode(commandLine, {"solid"}, [mode] { return std::make_unique<TFastAnimation>(mode); }, FramePause);
}

} // namespace quellet
