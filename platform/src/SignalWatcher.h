#pragma once

#include "EndingSignals.h"

#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <optional>

// Turns the signals with which a session asks a program to end (see
// TEndingSignals) into a call on the interface thread; should that thread
// not take it up within a second, TEndingWatchdog ends the program. One
// watcher at a time per process, inside a TEndingWatchdog's life.
class SignalWatcher {
public:
    explicit SignalWatcher(std::function<void()> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<TEndingSignals> signals_;
};
