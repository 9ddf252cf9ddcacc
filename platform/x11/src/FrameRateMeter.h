#pragma once

#include <chrono>
#include <string>
#include <vector>

// Counts the frames a screensaver draws and the processor time it takes,
// and words them as the frameworks' own programs show them: the frames a
// second and, below, the share of one processor the program used, both over
// the last period, with one decimal.
class TFrameRateMeter {
public:
    using TClock = std::chrono::steady_clock;

    // How long each figure is taken over.
    static constexpr std::chrono::seconds Period{1};

    explicit TFrameRateMeter(TClock::time_point now, std::chrono::nanoseconds processorTime);

    // Counts a frame drawn at this time, the program having used this much
    // processor time since it started. Returns true when the figures changed.
    bool Count(TClock::time_point now, std::chrono::nanoseconds processorTime);

    // "FPS: 81.4" and "Load: 18.6%"; none before the first period has passed.
    const std::vector<std::string>& Lines() const { return lines_; }

    // The processor time this process has used since it started.
    static std::chrono::nanoseconds ProcessorTime();

private:
    TClock::time_point since_;
    std::chrono::nanoseconds processorSince_;
    int frames_ = 0;
    std::vector<std::string> lines_;
};
