#pragma once

#include <fstream>
#include <unistd.h>

// Returns this process's resident memory in KiB.
inline long ResidentKiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
