/*
 * Counts frames against the clock the caller passes in; once a period is over, it words both
 * figures and starts the next period at that moment.
 */
#include "FrameRateMeter.h"

#include <cstdio>
#include <ctime>

TFrameRateMeter::TFrameRateMeter(TClock::time_point now, std::function<std::chrono::nanoseconds()> processorTime)
    : processorTime_(std::move(processorTime)), since_(now), processorSince_(processorTime_())
{
}

bool TFrameRateMeter::Count(TClock::time_point now)
{
    ++frames_;
    const std::chrono::duration<double> passed = now - since_;
    // Past this return at least a second has gone by, so the divisions below never meet zero.
    if (passed < Period) return false;
    const std::chrono::nanoseconds processorTime = processorTime_();
    const std::chrono::duration<double> used = processorTime - processorSince_;
    char rate[32];
    char load[32];
    std::snprintf(rate, sizeof rate, "FPS: %.1f", frames_ / passed.count());
    // 0.25 s used in 1.25 s passed reads 20.0%; several busy threads can exceed 100%.
    std::snprintf(load, sizeof load, "Load: %.1f%%", 100 * used.count() / passed.count());
    lines_ = {rate, load};
    frames_ = 0;
    since_ = now;
    processorSince_ = processorTime;
    return true;
}

std::chrono::nanoseconds TFrameRateMeter::ProcessorTime()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}
