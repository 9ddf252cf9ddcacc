#pragma once

// A viewer drawing as a screensaver into a plain X window that the test
// made, and the waits and words the screensaver tests share.
#include "frame_check.h"
#include "viewers.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Where a viewer started by these tests says what went wrong, and what it said.
inline std::string SaidFile(const XSession& x) { return x.RuntimeDir() + "/saver.stderr"; }
inline std::string SaidIn(const XSession& x) { return FileText(SaidFile(x)); }


// Waits until the picture the grab takes passes the check, and returns it;
// the program runs all along, or what it said is told.
inline Shot WaitForPicture(const std::function<Shot()>& grab, const std::function<std::string(const Shot&)>& wrong,
                           const ChildProcess& program, const std::function<std::string()>& said)
{
    Shot shot;
    WaitUntil(
        [&] {
            shot = grab();
            return wrong(shot).empty() || !program.Running();
        },
        PictureTime);
    EXPECT_EQ(wrong(shot), "") << said();
    EXPECT_TRUE(program.Running()) << said();
    return shot;
}

// Waits until the picture passes the check, and then until it shows another
// that passes it too: the frames go on there.
inline void WaitForAnimation(const std::function<Shot()>& grab, const std::function<std::string(const Shot&)>& wrong,
                             const ChildProcess& program, const std::function<std::string()>& said)
{
    const Shot first = WaitForPicture(grab, wrong, program, said);
    WaitForPicture(grab, [&](const Shot& shot) { return shot == first ? std::string("no new frame") : wrong(shot); }, program, said);
}

// The same for the picture of an X window's area.
inline Shot WaitForPicture(const XSession& x, unsigned long window, Area area, const std::function<std::string(const Shot&)>& wrong,
                           const ChildProcess& program)
{
    return WaitForPicture([&] { return Grab(x.Connection(), window, area.left, area.top, area.width, area.height); }, wrong, program,
                          [&] { return SaidIn(x); });
}

inline void WaitForAnimation(const XSession& x, unsigned long window, Area area, const std::function<std::string(const Shot&)>& wrong,
                             const ChildProcess& program)
{
    WaitForAnimation([&] { return Grab(x.Connection(), window, area.left, area.top, area.width, area.height); }, wrong, program,
                     [&] { return SaidIn(x); });
}

// A viewer drawing as a screensaver into a window that the test made.
// How the command line names the window, as the frameworks do: by its id
// in decimal or hexadecimal, or --root with XSCREENSAVER_WINDOW naming it,
// or --root and --window-id both (the id wins).
enum class TWindowNaming { WindowId, WindowIdHex, RootWithScreensaverWindow, RootAndWindowId };

class SaverIn {
public:
    SaverIn(const XSession& x, unsigned long window, const char* path, std::vector<std::string> options = {},
            TWindowNaming naming = TWindowNaming::WindowId)
        : said_(SaidFile(x)), program_(Command(window, path, std::move(options), naming), -1, said_)
    {
    }
    const ChildProcess& Program() const { return program_; }
    std::string Said() const { return FileText(said_); }

private:
    static std::vector<std::string> Command(unsigned long window, const char* path, const std::vector<std::string>& options,
                                            TWindowNaming naming)
    {
        // Not the test's own XSCREENSAVER_WINDOW, if it has one.
        std::vector<std::string> command{"env", "-u", "XSCREENSAVER_WINDOW"};
        char id[32];
        std::snprintf(id, sizeof id, naming == TWindowNaming::WindowIdHex ? "0x%lx" : "%lu", window);
        if (naming == TWindowNaming::RootWithScreensaverWindow) command.push_back(std::string("XSCREENSAVER_WINDOW=") + id);
        command.push_back(path);
        if (naming == TWindowNaming::RootWithScreensaverWindow || naming == TWindowNaming::RootAndWindowId) command.push_back("--root");
        if (naming != TWindowNaming::RootWithScreensaverWindow) command.insert(command.end(), {"--window-id", id});
        command.insert(command.end(), options.begin(), options.end());
        return command;
    }
    std::string said_;
    ChildProcess program_;
};
