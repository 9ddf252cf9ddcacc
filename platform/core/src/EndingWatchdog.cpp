/*
 * Ends the process through SIGALRM unless Disarm comes within the grace period after Arm.
 */
#include "platform/EndingWatchdog.h"

#include "platform/EndingSignals.h"

#include <unistd.h>

namespace {

constexpr unsigned GraceSeconds = 1;

volatile std::sig_atomic_t armed = 0;

} // namespace

TEndingWatchdog::TEndingWatchdog()
{
    struct sigaction action {};
    action.sa_handler = EndProgramAtOnce;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &alarmBefore_);
}

TEndingWatchdog::~TEndingWatchdog()
{
    // Cancelled before the old action returns, which might otherwise receive this alarm.
    Disarm();
    sigaction(SIGALRM, &alarmBefore_, nullptr);
}

void TEndingWatchdog::Arm()
{
    // A repeated Arm does not push the deadline back.
    if (armed) return;
    armed = 1;
    alarm(GraceSeconds);
}

void TEndingWatchdog::Disarm()
{
    alarm(0);
    armed = 0;
}
