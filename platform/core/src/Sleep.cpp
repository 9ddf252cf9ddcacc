/*
 * Pauses the calling thread through the standard library, first running on that same thread
 * whatever function WatchSleeps last stored, if any.
 */
#include "platform/Sleep.h"

#include "SleepWatch.h"

#include <chrono>
#include <thread>
#include <utility>

namespace {

std::function<void()>& OnSleep()
{
    static std::function<void()> onSleep;
    return onSleep;
}

} // namespace

void WatchSleeps(std::function<void()> onSleep) { OnSleep() = std::move(onSleep); }

void Sleep(unsigned milliseconds)
{
    if (OnSleep()) OnSleep()();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
