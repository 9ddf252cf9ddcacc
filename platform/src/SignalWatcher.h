#pragma once

#include "platform/EndingSignals.h"

#include <QSocketNotifier>

#include <functional>
#include <memory>

// Turns the signals with which a session asks a program to end (see
// TEndingSignals) into a call on the interface thread; should that thread
// not take it up within a second, TEndingWatchdog ends the program. It takes
// the signals over from the catcher given, which must outlive it, and leaves
// them to it. One watcher at a time per process, inside a TEndingWatchdog's
// life.
class SignalWatcher {
public:
    SignalWatcher(TEndingSignals& ending, std::function<void()> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
