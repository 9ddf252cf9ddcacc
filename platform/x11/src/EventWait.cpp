/*
 * Keeps a poll list and sleeps on it in ppoll, whose result is dropped: a return, which a signal
 * can also cause, names no source.
 */
#include "EventWait.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

void TEventWait::Add(int descriptor) { sources_.push_back({descriptor, POLLIN, 0}); }

void TEventWait::Until(std::optional<TClock::time_point> moment)
{
    timespec timeout{};
    if (moment) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*moment - TClock::now()).count();
        // A moment already past waits zero, since ppoll rejects a negative timeout.
        const std::int64_t wait = std::max<std::int64_t>(left, 0);
        timeout = {static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
    }
    ppoll(sources_.data(), sources_.size(), moment ? &timeout : nullptr, nullptr);
}
