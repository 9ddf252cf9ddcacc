#pragma once

#include "x_session.h"

#include <optional>
#include <string>
#include <vector>

// A binary PPM (P6, 8 bits a channel) as a Shot; an empty one where the
// file is not one.
Shot ReadPpm(const std::string& path);

// A private Wayland compositor: Debian's sway, headless with the pixman
// renderer, two outputs (HEADLESS-1, 1024 x 768 at scale 1, on the left;
// HEADLESS-2, 1280 x 720 device pixels at scale 2, beside it), run as an
// unprivileged user when the tests run as root (sway refuses root), and
// stopped with the session. Programs started with Environment() connect to it.
class SwaySession {
public:
    // The configuration's further lines, such as a wallpaper's.
    explicit SwaySession(const std::string& furtherConfiguration = {});
    // A sway on wlroots' Wayland backend instead, in another: its two
    // outputs, WL-1 and WL-2, are windows there, of the size the other gives
    // them, and closing one's window (CloseNestedOutput) removes the output,
    // which a headless output cannot be.
    struct TWithin {
        const SwaySession& session;
    };
    explicit SwaySession(TWithin within);
    // Closes the window of a nested session's output.
    void CloseNestedOutput(const std::string& output) const;
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // "env" and the variables that name the compositor, to start a command with.
    std::vector<std::string> Environment() const;
    // What an output shows, in its device pixels, read with grim; with the
    // cursor drawn in, where one shows, when asked for.
    enum class TCursor { Left, Drawn };
    Shot Grab(const std::string& output, TCursor cursor = TCursor::Left) const;
    // Runs a sway command (swaymsg) and returns what it printed.
    std::string Message(const std::string& command) const;
    const std::string& RuntimeDir() const { return runtimeDir_; }
    // The compositor's socket, as WAYLAND_DISPLAY names it.
    const std::string& DisplayName() const { return display_; }
    bool Running() const { return compositor_ && compositor_->Running(); }

private:
    // Starts sway with this configuration and these further variables.
    void Start(const std::string& configuration, std::vector<std::string> variables);

    std::string runtimeDir_;
    std::string socket_;
    std::string display_;
    std::optional<ChildProcess> compositor_;
    // The session a nested one lies in.
    const SwaySession* within_ = nullptr;
};

// KDE Plasma on Wayland, headless: KWin on a virtual output, with Plasma's
// shell as its session, on a session bus of their own, as an unprivileged
// user when the tests run as root.
class PlasmaWaylandSession {
public:
    PlasmaWaylandSession();
    ~PlasmaWaylandSession();
    PlasmaWaylandSession(const PlasmaWaylandSession&) = delete;
    PlasmaWaylandSession& operator=(const PlasmaWaylandSession&) = delete;

    std::vector<std::string> Environment() const;
    const std::string& RuntimeDir() const { return runtimeDir_; }
    bool Running() const { return compositor_ && compositor_->Running(); }

private:
    std::string runtimeDir_;
    std::optional<ChildProcess> compositor_;
};

// A private Wayland compositor of another kind: weston, headless, which
// offers no layer shell.
class WestonSession {
public:
    WestonSession();
    ~WestonSession();
    std::vector<std::string> Environment() const;

private:
    std::string runtimeDir_;
    std::optional<ChildProcess> compositor_;
};
