#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

// Turns the signals with which a session asks a program to end (SIGTERM,
// SIGINT, SIGHUP) into a call on the interface thread, through a pipe that
// the signal handler writes one byte into.
class SignalWatcher {
public:
    explicit SignalWatcher(std::function<void()> onSignal);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
