#include "saver.h"

#include "field.h"
#include "platform/SaverCommandLine.h"
#include "platform/SaverLoop.h"
#include "platform/SaverScreens.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace orlume {

namespace {

// A screensaver need not take a whole core: by default a short pause between frames.
constexpr long DefaultDelayMicroseconds = 10'000;
constexpr long LongestDelayMicroseconds = 10'000'000;

// An animation of blobs of its own, for one part of the screen.
class TSmoothAnimation final : public TSaverAnimation {
public:
    TSmoothAnimation() { SeedBlobs(blobs_); }
    const TBitmap& Render() override
    {
        RenderFrame(frame_, blobs_);
        return frame_;
    }
    void Step() override { MoveBlobs(blobs_); }

private:
    TBlobs blobs_{};
    TBitmap frame_{FieldSize, FieldSize};
};

} // namespace

std::vector<TOption> SaverOptions()
{
    std::vector<TOption> options = TSaverCommandLine::Options();
    options.push_back({"delay", "MICROSECONDS",
                       "as a screensaver, pause between frames (" + std::to_string(DefaultDelayMicroseconds) + "; 0: none)",
                       TWholeNumbers{0, LongestDelayMicroseconds, "microseconds"}});
    return options;
}

std::optional<int> RunAsSaver(const TCommandLine& commandLine)
{
    const long delay = commandLine.NumberOf("delay").value_or(DefaultDelayMicroseconds);
    return RunSaverMode(commandLine, {"delay"}, [] { return std::make_unique<TSmoothAnimation>(); }, std::chrono::microseconds(delay));
}

} // namespace orlume
