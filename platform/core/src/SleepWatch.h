#pragma once

#include <functional>

// Calls the function (where one is given) on the sleeping thread as each
// Sleep begins, so that a test can make something happen during a pause;
// an empty one ends the watch.
void WatchSleeps(std::function<void()> onSleep);
