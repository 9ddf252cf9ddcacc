/*
 * Routes the ending signals to a handler while the object lives, with SIGPIPE ignored. The
 * constructor picks the signals it may catch, Handle can then swap the handler for just those, and
 * the destructor leaves them ignored.
 */
#include "platform/EndingSignals.h"

#include <unistd.h>

namespace {

// The ending signals that an earlier catcher left ignored: its doing, not
// the program's inheritance, so that a later catcher takes them again.
sigset_t leftIgnored = [] {
    sigset_t none;
    sigemptyset(&none);
    return none;
}();

} // namespace

TEndingSignals::TEndingSignals(void (*handler)(int))
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &pipeBefore_);

    for (Watched& signal : watched_) {
        struct sigaction before {};
        sigaction(signal.number, nullptr, &before);
        // A signal ignored by inheritance, as under nohup, stays ignored.
        signal.caught = before.sa_handler != SIG_IGN || sigismember(&leftIgnored, signal.number) == 1;
    }
    Handle(handler);
}

void TEndingSignals::Handle(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const Watched& signal : watched_)
        if (signal.caught) sigaction(signal.number, &action, nullptr);
}

TEndingSignals::~TEndingSignals()
{
    // Ignored rather than restored, so that a late signal cannot cut short the rest of the ending.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (Watched& signal : watched_) {
        if (!signal.caught) continue;
        sigaction(signal.number, &ignore, nullptr);
        sigaddset(&leftIgnored, signal.number);
    }
    sigaction(SIGPIPE, &pipeBefore_, nullptr);
}

// Uses _exit because exit would run destructors and flush streams, which a signal handler must not
// do.
void EndProgramAtOnce(int) { _exit(0); }
