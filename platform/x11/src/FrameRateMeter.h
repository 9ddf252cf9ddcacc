#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Counts the frames a screensaver draws and the processor time it takes,
// and words them as the frameworks' own programs show them: the frames a
// second and, below, the share of one processor the program used, both over
// the last period, with one decimal. The processor time is read once a
// period, not once a frame.
class TFrameRateMeter {
public:
    using TClock = std::chrono::steady_clock;

    // How long each figure is taken over.
    static constexpr std::chrono::seconds Period{1};

    // Counts from now on, reading the program's processor time so far from
    // the clock given.
    explicit TFrameRateMeter(TClock::time_point now, std::function<std::chrono::nanoseconds()> processorTime = ProcessorTime);

    // Counts a frame drawn at this time. Returns true when the figures changed.
    bool Count(TClock::time_point now);

    // "FPS: 81.4" and "Load: 18.6%"; none before the first period has passed.
    const std::vector<std::string>& Lines() const { return lines_; }

    // The processor time this process has used since it started.
    static std::chrono::nanoseconds ProcessorTime();

private:
    std::function<std::chrono::nanoseconds()> processorTime_;
    TClock::time_point since_;
    std::chrono::nanoseconds processorSince_;
    int frames_ = 0;
    std::vector<std::string> lines_;
};
