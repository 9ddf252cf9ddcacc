#pragma once

#include <ostream>
#include <sstream>
#include <string>

// Whether the overlay runs on as a locker comes, or is stopped (SIGSTOP, a
// debugger, a process swapped out) and cannot cooperate.
enum class TOverlayState { Running, Stopped };

inline void PrintTo(TOverlayState state, std::ostream* out) { *out << (state == TOverlayState::Running ? "Running" : "Stopped"); }

// A parameter's name in a test's name, as its PrintTo prints it.
struct PrintedName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::ostringstream name;
        PrintTo(info.param, &name);
        return name.str();
    }
};
