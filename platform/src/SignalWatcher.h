#pragma once

#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>

// Turns the signals with which a session asks a program to end (SIGTERM,
// SIGINT, SIGHUP) into a call on the interface thread. A signal the program
// inherited as ignored (as nohup leaves SIGHUP) stays ignored. SIGPIPE is
// ignored while the watcher lives, so that writing to a display connection
// that has gone away fails as an error the toolkit reports instead of
// killing the program. One watcher at a time per process.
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
