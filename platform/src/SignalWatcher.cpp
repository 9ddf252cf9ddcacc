#include "SignalWatcher.h"

#include "platform/EndingWatchdog.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may do almost nothing safely, so it only writes a byte
// into this pipe, which the interface thread watches, and arms the watchdog
// in case the interface thread is stuck waiting on the display. The pipe and
// the handler belong to the process, hence one watcher at a time.
int signalPipe[2] = {-1, -1};

void WriteSignalByte(int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
    TEndingWatchdog::Arm();
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(TEndingSignals& ending, std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        // The interface thread took the request up: it ends the ordinary way.
        TEndingWatchdog::Disarm();
        onSignal_();
    });
    ending.Handle(WriteSignalByte);
}

SignalWatcher::~SignalWatcher()
{
    notifier_.reset();
    for (int& fd : signalPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}
