/*
 * Installs one handler for the watched signals and ignores SIGPIPE for as long as the object
 * lives, then puts the earlier actions back.
 */
#include "EndingSignals.h"

TEndingSignals::TEndingSignals(void (*handler)(int))
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &pipeBefore_);

    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigemptyset(&caught_);
    for (Watched& signal : watched_) {
        sigaction(signal.number, nullptr, &signal.before);
        // A signal already ignored on entry stays ignored, and the destructor leaves it alone;
        // caught_ collects just the signals that got the handler.
        signal.caught = signal.before.sa_handler != SIG_IGN;
        if (!signal.caught) continue;
        sigaction(signal.number, &action, nullptr);
        sigaddset(&caught_, signal.number);
    }
}

TEndingSignals::~TEndingSignals()
{
    for (Watched& signal : watched_)
        if (signal.caught) sigaction(signal.number, &signal.before, nullptr);
    sigaction(SIGPIPE, &pipeBefore_, nullptr);
}
