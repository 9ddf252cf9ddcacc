#pragma once

#include "x_session.h"

#include <unistd.h>

// The processor time a program and the X server it draws to use together
// while a watch runs, and the program's share of it.
struct ProcessorUse {
    double Milliseconds = 0.0;
    double ProgramShare = 0.0;
};

// Runs the watch (which counts what the program draws meanwhile) and returns
// the processor time both processes used during it.
template <typename Watch>
ProcessorUse WhileWatching(const ChildProcess& program, const XSession& x, Watch watch)
{
    const long programBefore = program.ProcessorTicks();
    const long serverBefore = x.Server().ProcessorTicks();
    watch();
    const long programTicks = program.ProcessorTicks() - programBefore;
    const long ticks = programTicks + x.Server().ProcessorTicks() - serverBefore;
    return {1000.0 * ticks / sysconf(_SC_CLK_TCK), ticks > 0 ? static_cast<double>(programTicks) / ticks : 0.0};
}
