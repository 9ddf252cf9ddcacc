#pragma once

// A viewer drawing as a screensaver into a plain X window that the test
// made, and the waits and words the screensaver tests share.
#include "frame_check.h"
#include "viewers.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Where a viewer started by these tests says what went wrong, and what it said.
inline std::string SaidFile(const XSession& x) { return x.RuntimeDir() + "/saver.stderr"; }
inline std::string SaidIn(const XSession& x) { return FileText(SaidFile(x)); }

// A rectangle of a window.
struct Area {
    int left, top, width, height;
};

// Waits until the picture of the window's area passes the check, and returns it.
inline Shot WaitForPicture(const XSession& x, unsigned long window, Area area, const std::function<std::string(const Shot&)>& wrong,
                    const ChildProcess& program)
{
    const auto picture = [&] { return Grab(x.Connection(), window, area.left, area.top, area.width, area.height); };
    const auto deadline = std::chrono::steady_clock::now() + PictureTime;
    Shot shot = picture();
    while (!wrong(shot).empty() && std::chrono::steady_clock::now() < deadline && program.Running()) {
        Pause(std::chrono::milliseconds(20));
        shot = picture();
    }
    EXPECT_EQ(wrong(shot), "") << SaidIn(x);
    EXPECT_TRUE(program.Running()) << SaidIn(x);
    return shot;
}

// Waits until the window's area passes the check, and then until it shows
// another picture that passes it too: the frames go on there.
inline void WaitForAnimation(const XSession& x, unsigned long window, Area area, const std::function<std::string(const Shot&)>& wrong,
                             const ChildProcess& program)
{
    const Shot first = WaitForPicture(x, window, area, wrong, program);
    WaitForPicture(x, window, area, [&](const Shot& shot) { return shot == first ? std::string("no new frame") : wrong(shot); }, program);
}

// A viewer drawing as a screensaver into a window that the test made.
class SaverIn {
public:
    SaverIn(const XSession& x, unsigned long window, const char* path, std::vector<std::string> options = {})
        : said_(SaidFile(x)), program_(Command(window, path, std::move(options)), -1, said_)
    {
    }
    const ChildProcess& Program() const { return program_; }
    std::string Said() const { return FileText(said_); }

private:
    static std::vector<std::string> Command(unsigned long window, const char* path, std::vector<std::string> options)
    {
        options.insert(options.begin(), {path, "--window-id", std::to_string(window)});
        return options;
    }
    std::string said_;
    ChildProcess program_;
};
