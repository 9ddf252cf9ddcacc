#include "saver.h"

#include "field.h"
#include "platform/ForeignWindow.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// A screensaver need not take a whole core: by default a short pause between frames.
constexpr long DefaultDelayMicroseconds = 10'000;
constexpr long LongestDelayMicroseconds = 10'000'000;

int Refuse(const std::string& what)
{
    std::fprintf(stderr, "orlume: %s\nTry 'orlume --help' for more.\n", what.c_str());
    return 2;
}

} // namespace

std::vector<TOption> SaverOptions()
{
    return {{"root", "", "draw as a screensaver in XSCREENSAVER_WINDOW, or else the root window"},
            {"window-id", "ID", "draw as a screensaver in the window ID (decimal, or 0x hex)"},
            {"delay", "MICROSECONDS", "as a screensaver, pause between frames (10000; 0: none)"}};
}

std::optional<int> RunAsSaver(const TCommandLine& commandLine)
{
    const std::optional<std::string> id = commandLine.ValueOf("window-id");
    const std::optional<std::string> delayText = commandLine.ValueOf("delay");
    if (!id && !commandLine.Has("root")) {
        if (delayText) return Refuse("option '--delay' needs --root or --window-id");
        return std::nullopt;
    }
    long delay = DefaultDelayMicroseconds;
    if (delayText) {
        const auto [end, error] = std::from_chars(delayText->data(), delayText->data() + delayText->size(), delay);
        if (error != std::errc() || end != delayText->data() + delayText->size() || delay < 0 || delay > LongestDelayMicroseconds)
            return Refuse("the delay must be 0..10000000 microseconds, not '" + *delayText + "'");
    }
    std::optional<unsigned long> window;
    if (id && !(window = TForeignWindow::ParseWindowId(*id))) return Refuse("'" + *id + "' is not a window id");

    std::unique_ptr<TForeignWindow> screen;
    try {
        screen = window ? std::make_unique<TForeignWindow>(*window) : TForeignWindow::Root();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "orlume: %s\n", error.what());
        return 1;
    }
    SeedBlobs();
    TBitmap frame(FieldSize, FieldSize);
    do {
        RenderFrame(frame);
        screen->Present(frame);
        MoveBlobs();
    } while (screen->Wait(std::chrono::microseconds(delay)));
    return screen->ExitStatus();
}
