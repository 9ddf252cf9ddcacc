#pragma once

// Programs the tests start, and the files and commands they read: what the
// tests of every kind (X11, Wayland, desktops) share.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How long a program may take to end once it is told to: enough for a loaded
// machine and a sanitizer's checks at exit, while a program that hangs still fails.
inline constexpr std::chrono::seconds EndingTime{10};
// How long a program may take to show what a test waits for on the screen.
inline constexpr std::chrono::seconds PictureTime{10};

// A child process that is killed, if still running, when it goes out of scope.
class ChildProcess {
public:
    // Starts the command; its standard error goes to errorFile when one is named.
    explicit ChildProcess(const std::vector<std::string>& command, int keepFd = -1, const std::string& errorFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the process to end; returns its exit status, 128 + signal when
    // a signal ended it, or nothing if it still runs after the timeout.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout) const;
    bool Running() const;
    int Pid() const { return pid_; }
    // Reads a "Vm..." line of /proc/PID/status, in KiB.
    long MemoryKiB(const std::string& field) const;
    // The processor time the process has used so far, in clock ticks.
    long ProcessorTicks() const;
    // Waits until the process uses no processor time for a while, as when it
    // waits on something that does not come; false if it still runs at the timeout.
    bool WaitUntilIdle(std::chrono::milliseconds timeout) const;

private:
    int pid_ = -1;
    // Known once the process has been reaped.
    mutable std::optional<int> status_;
};

// The processes whose environment has the variable set to this value, or
// to it followed by a comma and more (as a session bus gives its address,
// with its id), by their names (as /proc/PID/comm has them) and ids.
std::vector<std::pair<std::string, int>> ProcessesWith(const std::string& variable, const std::string& value);
// Ends them, by SIGTERM and, after two seconds, SIGKILL: what a session's
// programs started and left behind, detached from them, as the end of a
// session does.
void EndProcessesWith(const std::string& variable, const std::string& value);

// Returns the whole text of a file; empty when it cannot be read.
std::string FileText(const std::string& path);
// Returns the lines of a file that are not empty.
std::vector<std::string> NonEmptyLines(const std::string& path);

// Runs a shell command and returns what it printed.
std::string RunCommand(const std::string& command);

// Sleeps for a while on the test's side.
void Pause(std::chrono::milliseconds duration);
// Waits until the condition holds or the time is up; returns whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds every = std::chrono::milliseconds(20));
// Waits until a tool of the tests' own (tests/tools) says "ready" on its
// standard error, which goes to errorFile, as each does once it serves;
// false where it ended first or the time is up.
bool WaitUntilReady(const ChildProcess& tool, const std::string& errorFile);

// The shared memory segments in the system that this process created, by
// their ids: none may stay once the process and its connections are gone.
std::vector<int> SharedMemoryCreatedBy(int pid);
