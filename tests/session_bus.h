#pragma once

#include "child_process.h"

#include <optional>
#include <string>
#include <vector>

// A session bus and a fresh home for a desktop's programs, in a private
// directory removed with it. The programs the bus started, and those they
// left behind, end with it.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // The command, run with the session's bus and home.
    std::vector<std::string> Command(const std::vector<std::string>& command) const;
    // The shell's command line, run with the session's bus and home.
    std::string Shell(const std::string& command) const;
    // The session's private directory, for its further files.
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    std::optional<ChildProcess> bus_;
};
