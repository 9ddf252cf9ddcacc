/*
 * Hands the function to WatchSleeps, and an empty one at the end.
 */
#include "platform/testing/SleepWatch.h"

#include "SleepWatch.h"

#include <utility>

TSleepWatch::TSleepWatch(std::function<void()> onSleep) { WatchSleeps(std::move(onSleep)); }

TSleepWatch::~TSleepWatch() { WatchSleeps({}); }
