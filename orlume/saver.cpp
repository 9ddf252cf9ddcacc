#include "saver.h"

#include "field.h"
#include "platform/SaverCommandLine.h"
#include "platform/SaverScreens.h"

#include <array>
#include <charconv>
#include <chrono>
#include <string>
#include <vector>

namespace orlume {

namespace {

// A screensaver need not take a whole core: by default a short pause between frames.
constexpr long DefaultDelayMicroseconds = 10'000;
constexpr long LongestDelayMicroseconds = 10'000'000;

} // namespace

std::vector<TOption> SaverOptions()
{
    std::vector<TOption> options = TSaverCommandLine::Options();
    options.push_back({"delay", "MICROSECONDS",
                       "as a screensaver, pause between frames (" + std::to_string(DefaultDelayMicroseconds) + "; 0: none)"});
    return options;
}

std::optional<int> RunAsSaver(const TCommandLine& commandLine)
{
    const std::optional<std::string> delayText = commandLine.ValueOf("delay");
    if (!TSaverCommandLine::Requested(commandLine)) return TSaverCommandLine::RefuseWithoutWindow(commandLine, {"delay"});
    long delay = DefaultDelayMicroseconds;
    if (delayText) {
        const auto [end, error] = std::from_chars(delayText->data(), delayText->data() + delayText->size(), delay);
        if (error != std::errc() || end != delayText->data() + delayText->size() || delay < 0 || delay > LongestDelayMicroseconds)
            return commandLine.Refuse("the delay must be 0.." + std::to_string(LongestDelayMicroseconds) + " microseconds, not '" +
                                      *delayText + "'");
    }
    TSaverScreenOpening opened = OpenSaverScreen(commandLine);
    if (!opened.Screen) return opened.Status;
    TSaverScreen& screen = *opened.Screen;
    // One animation of its own blobs for each monitor the window spans.
    std::vector<std::array<TBlob, BlobCount>> animations;
    TBitmap frame(FieldSize, FieldSize);
    do {
        while (animations.size() < static_cast<std::size_t>(screen.Animations())) {
            SeedBlobs();
            animations.push_back(BlobSet);
        }
        animations.resize(static_cast<std::size_t>(screen.Animations()));
        for (std::size_t each = 0; each < animations.size(); ++each) {
            if (!screen.Wants(static_cast<int>(each))) continue;
            BlobSet = animations[each];
            RenderFrame(frame);
            screen.Present(frame, static_cast<int>(each));
            MoveBlobs();
            animations[each] = BlobSet;
        }
    } while (screen.Wait(std::chrono::microseconds(delay)));
    // The window went away: the framework is done with the saver.
    return 0;
}

} // namespace orlume
