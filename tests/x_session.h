#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "x_pictures.h"
#include "x_windows.h"

// The X connection, kept opaque so that Xlib's macros stay out of the tests.
struct _XDisplay;


// A private X server (Xvfb) with a window manager (openbox). DISPLAY points at
// it for this process and all it starts, for as long as the session lives.
// The server keeps running when its last client leaves, as a desktop's does.
class XSession {
public:
    // A screen of this depth in bits: 24, or 15, 16 and 30 for screens of
    // other kinds; the server takes the further options given.
    explicit XSession(int depth = 24, const std::vector<std::string>& serverOptions = {});
    // A screen of monitors of these sizes (width, height), side by side from
    // the left, joined by Xinerama: an Xephyr of as many screens, inside an
    // Xvfb of its own.
    explicit XSession(const std::vector<std::pair<int, int>>& monitors);
    // A 1024 x 768 screen under another window manager, such as a desktop's
    // own (marco, xfwm4), started with the command given; ready once it
    // names itself on the root window (_NET_SUPPORTING_WM_CHECK). Under
    // openbox where the command is empty.
    struct TWindowManager {
        std::vector<std::string> command;
    };
    explicit XSession(const TWindowManager& windowManager);
    ~XSession();

    _XDisplay* Connection() const { return display_; }
    // A private directory for the session's files, removed with it.
    const std::string& RuntimeDir() const { return runtimeDir_; }
    // Stops the X server under whatever runs in it.
    void KillServer();
    // The X server's process, for measuring what it does.
    const ChildProcess& Server() const { return *server_; }
    // Freezes the X server, as a stopped or hung one is, and lets it go on.
    void SuspendServer();
    void ResumeServer();

private:
    // Starts an X server that takes -displayfd, with its log in the runtime
    // directory, and returns its display's number.
    std::string StartServer(std::optional<ChildProcess>& server, std::vector<std::string> command, const std::string& log);
    // Starts a 1024 x 768 Xvfb of this depth, with the further options, as DISPLAY.
    void StartXvfb(int depth, const std::vector<std::string>& serverOptions);
    // Connects to the display, and starts the window manager there (openbox
    // when none is given).
    void StartSession(const std::vector<std::string>& windowManager = {});

    // The server that holds a nested one, when there is one.
    std::optional<ChildProcess> outerServer_;
    std::optional<ChildProcess> server_;
    std::optional<ChildProcess> windowManager_;
    _XDisplay* display_ = nullptr;
    std::string runtimeDir_;
};
