#include "SignalWatcher.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may do almost nothing safely, so it only writes a byte
// into this pipe; the interface thread watches the other end. The pipe and
// the handler belong to the process, hence one watcher at a time.
int signalPipe[2] = {-1, -1};

struct WatchedSignal {
    int number;
    struct sigaction before;
    bool handled;
};
WatchedSignal watchedSignals[] = {{SIGTERM, {}, false}, {SIGINT, {}, false}, {SIGHUP, {}, false}};
struct sigaction pipeBefore {};

void WriteSignalByte(int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &pipeBefore);

    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        onSignal_();
    });
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (WatchedSignal& signal : watchedSignals) {
        sigaction(signal.number, nullptr, &signal.before);
        signal.handled = signal.before.sa_handler != SIG_IGN;
        if (signal.handled) sigaction(signal.number, &action, nullptr);
    }
}

SignalWatcher::~SignalWatcher()
{
    for (WatchedSignal& signal : watchedSignals) {
        if (signal.handled) sigaction(signal.number, &signal.before, nullptr);
        signal.handled = false;
    }
    sigaction(SIGPIPE, &pipeBefore, nullptr);
    notifier_.reset();
    for (int& fd : signalPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}
