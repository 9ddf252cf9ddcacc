#pragma once

#include "area.h"
#include "session_bus.h"
#include "system_bus.h"
#include "x_pictures.h"

#include <optional>
#include <string>
#include <vector>

// What a GNOME session on Wayland starts with.
struct TGnomeSetup {
    // Directories put into the session's home as the user's extensions,
    // each under its own name (its UUID), before the shell starts.
    std::vector<std::string> extensions;
    // The sizes of the virtual monitors, which the shell lays out from left
    // to right, their tops in line, the first the primary one.
    struct TMonitor {
        int width;
        int height;
    };
    std::vector<TMonitor> monitors{{1024, 768}};
};

// GNOME Shell on Wayland, headless: the real shell as the compositor of
// virtual monitors, without Xwayland, on a session bus of its own with a
// fresh home, and on a system bus of its own where a stand-in for GDM
// answers, without which the shell offers no lock. It is ready once its
// start-up overview has been closed as a user closes it. A keyboard and a
// pointer of mutter's remote desktop service drive it, and the shell's own
// screenshot service reads it back. The shell, and all it started, end with it.
class GnomeWaylandSession {
public:
    // The top bar's rows, on the primary monitor, which no window covers.
    static constexpr int TopBarHeight = 32;

    // Throws where the shell does not start or its overview stays open.
    explicit GnomeWaylandSession(const TGnomeSetup& setup = {});
    GnomeWaylandSession(const GnomeWaylandSession&) = delete;
    GnomeWaylandSession& operator=(const GnomeWaylandSession&) = delete;

    // "env" and the variables that make a program a client of the shell
    // on its session's bus and home.
    std::vector<std::string> Environment() const;
    // Runs a shell command line with Environment() and returns what it printed.
    std::string Shell(const std::string& command) const;
    // Where the monitors lie on the screen, in the setup's order.
    const std::vector<Area>& Monitors() const { return monitors_; }
    // The whole screen, every monitor, as the shell shows it, without the
    // pointer; an empty shot where the shell takes no picture.
    Shot Grab() const;

    // A window of the shell's, as it tells its own tools of them.
    struct TWindow {
        std::string title;
        std::string appId;
        bool focused = false;
        bool hidden = false;
        int width = 0;
        int height = 0;
    };
    // The ordinary windows the shell manages now.
    std::vector<TWindow> Windows() const;

    // Input as a user's devices give it; each returns once the shell has
    // it, and false where it refused. A key by its X name (Escape, space,
    // Return, Tab, super, a letter), or keys held together (alt+Tab).
    bool Key(const std::string& name) const;
    // Moves the pointer to a place on one of the monitors; the shell opens
    // a new window on the monitor the pointer is on.
    bool MoveTo(int x, int y) const;
    // Clicks a pointer button (1 left, 2 middle, 3 right) where the pointer is.
    bool Click(int button = 1) const;

    // A monitor added while the session runs, by mutter's screen cast
    // service, on a PipeWire daemon of the session's; the shell lays it out
    // right of the others, and removes it when this ends.
    class AddedMonitor {
    public:
        AddedMonitor(const AddedMonitor&) = delete;
        AddedMonitor& operator=(const AddedMonitor&) = delete;
        // Stops mutter's session of the monitor, which removes it.
        ~AddedMonitor();
        // Where it lies on the screen.
        const Area& Place() const { return place_; }

    private:
        friend class GnomeWaylandSession;
        AddedMonitor(const GnomeWaylandSession& session, int width, int height);

        Area place_;
        // The tool that keeps the monitor: mutter's stream session, and
        // its monitor, end with it.
        std::optional<ChildProcess> tool_;
    };
    // Throws where the shell adds no monitor.
    AddedMonitor AddMonitor(int width, int height) const { return AddedMonitor(*this, width, height); }

    bool OverviewActive() const;
    // What the shell answers to a method of its screensaver's interface
    // (Lock, GetActive), as gdbus prints it.
    std::string ScreenSaver(const std::string& method) const;

    // Runs gnome-extensions with these arguments and returns what it printed.
    std::string Extensions(const std::string& arguments) const;
    // Enables one of the user's extensions, as the Extensions app does;
    // false where the shell refused.
    bool EnableExtension(const std::string& uuid) const;
    // An extension's state as gnome-extensions tells it: ENABLED once it
    // runs, INITIALIZED, DISABLED, ERROR, OUT OF DATE; empty where the shell
    // knows none of that UUID.
    std::string ExtensionState(const std::string& uuid) const;

    // The session's private runtime directory, for a test's further files.
    const std::string& RuntimeDir() const { return bus_.Dir(); }
    // The shell's own messages, for failure messages.
    std::string Log() const;
    bool Running() const { return shell_ && shell_->Running(); }

private:
    // Sends one line to the input tool and waits for its answer.
    bool Input(const std::string& command) const;

    std::vector<Area> monitors_;
    SessionBus bus_;
    // GDM's stand-in: the shell offers to lock only where it answers.
    SystemBus system_;
    // The PipeWire daemon mutter's screen casts need, and so the monitors
    // added; started with the first of them, it ends after the shell.
    mutable std::optional<ChildProcess> pipewire_;
    std::optional<ChildProcess> shell_;
    // A socket's end, closed with its owner.
    struct TSocket {
        int fd = -1;
        TSocket() = default;
        TSocket(const TSocket&) = delete;
        TSocket& operator=(const TSocket&) = delete;
        ~TSocket();
    };
    // The test's end of the input tool's socket, and the tool itself, which
    // lives as long as the session: the shell's virtual devices go with the
    // tool's remote desktop session. The members end in the reverse order:
    // the tool, the shell, the buses and what the shell started on them.
    TSocket input_;
    std::optional<ChildProcess> inputTool_;
    // Where the pointer is, as this last moved it: mutter moves it by
    // relative motions exactly, unaccelerated, but keeps a motion that would
    // leave every monitor on the monitor it starts from.
    mutable int pointerX_ = 0;
    mutable int pointerY_ = 0;
};
