#pragma once

#include <functional>

// For as long as it lives, calls the function on the sleeping thread as
// each Sleep begins: a test's way into a pause between frames.
class TSleepWatch {
public:
    explicit TSleepWatch(std::function<void()> onSleep);
    ~TSleepWatch();
    TSleepWatch(const TSleepWatch&) = delete;
    TSleepWatch& operator=(const TSleepWatch&) = delete;
};
