#pragma once

// One viewer's window in its own X server under a window manager, driven by
// xdotool and read back pixel by pixel: what the end-to-end tests of the
// window share.
#include "form_design.h"
#include "frame_check.h"
#include "viewers.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

inline constexpr int ClientWidth = DesignClientWidth;
inline constexpr int ClientHeight = DesignClientHeight;

// True when two shots show the same in the image area at the top left; the
// buttons beside it may change their look as the pointer moves.
inline bool SameImageArea(const Shot& a, const Shot& b)
{
    if (a.pixels.empty() || b.pixels.empty()) return a.pixels.empty() && b.pixels.empty();
    for (int y = 0; y < DesignImageHeight; ++y)
        for (int x = 0; x < DesignImageWidth; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// One viewer running in its own X server, with its window found.
class Viewer : public ::testing::Test {
protected:
    // The session's X server has a screen of this depth and takes these options.
    explicit Viewer(const std::vector<std::string>& serverOptions = {}, int depth = 24) : x_(depth, serverOptions) {}
    void Start(const char* path) { Start(std::vector<std::string>{path}); }
    void Start(const std::vector<std::string>& command)
    {
        errorFile_ = x_.RuntimeDir() + "/viewer.stderr";
        program_.emplace(command, -1, errorFile_);
        window_ = FindWindow("Metaballs");
        if (window_ == 0) FAIL() << "no Metaballs window appeared; the program " << (program_->Running() ? "runs" : "ended") << Said();
        Xdo("windowactivate --sync " + std::to_string(window_));
        // The keys go where the focus is: to the window once it has it.
        EXPECT_TRUE(WaitUntil([&] { return RunCommand("xdotool getwindowfocus 2>/dev/null") == Id() + "\n"; }, PictureTime))
            << "the window has no focus";
    }
    static void Xdo(const std::string& arguments) { RunCommand("timeout 10 xdotool " + arguments + " 2>/dev/null"); }
    // Checks that the program has not died under the test.
    void ExpectAlive() const { EXPECT_TRUE(program_->Running()) << "the program ended" << Said(); }
    std::string Id() const { return std::to_string(window_); }
    void Click(int x, int y, int times = 1, int delayMs = 0) const
    {
        Xdo("mousemove --window " + Id() + " " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
            std::to_string(times) + " --delay " + std::to_string(delayMs) + " 1");
        ExpectAlive();
    }
    void Key(const std::string& key) const
    {
        Xdo("key --clearmodifiers " + key);
        ExpectAlive();
    }
    // Asks the window manager to close the window, as its close button does.
    // Not by Alt+F4: under load the key could reach the window manager
    // before the window is its active one, and close nothing.
    void CloseByWindowManager() const { AskTheWindowManagerToClose(x_.Connection(), window_); }
    // Reads what the window shows; a picture that is not the whole window
    // (the window is gone, or the program with it) fails the test.
    Shot Window(int width = ClientWidth, int height = ClientHeight) const
    {
        Shot shot = Grab(x_.Connection(), window_, 0, 0, width, height);
        if (shot.width != width || shot.height != height || shot.pixels.size() != static_cast<std::size_t>(width) * height)
            ADD_FAILURE() << "could not read the whole " << width << " x " << height << " window; the program "
                          << (program_->Running() ? "runs" : "has ended") << Said();
        return shot;
    }
    // Waits until the window shows what the check wants, or the deadline
    // passes, and returns what it shows then. The window may be unreadable
    // for a while (being mapped), but not at the end.
    template <typename Check>
    Shot WaitForPicture(Check check, std::chrono::milliseconds deadline, int width = ClientWidth, int height = ClientHeight) const
    {
        if (const auto shot = WaitForShot(window_, 0, 0, width, height, check, deadline)) return *shot;
        return Window(width, height);
    }
    // Waits until a rectangle of a window (the program's, or the screen)
    // shows what the check wants while the program runs; nothing if it never does.
    template <typename Check>
    std::optional<Shot> WaitForShot(unsigned long window, int x, int y, int width, int height, Check check,
                                    std::chrono::milliseconds deadline) const
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end && program_->Running()) {
            const Shot shot = Grab(x_.Connection(), window, x, y, width, height);
            if (shot.width == width && check(shot)) return shot;
            Pause(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    // Everything the program said on standard error, for failure messages.
    std::string Said() const
    {
        std::string said;
        for (const std::string& line : ErrorLines()) said += "\n  " + line;
        return said.empty() ? "" : "; it said:" + said;
    }
    // What the program wrote to its standard error, line by line.
    std::vector<std::string> ErrorLines() const { return NonEmptyLines(errorFile_); }

    // Checks that the picture no longer changes, once a frame under way has been shown.
    void ExpectFrozen(std::chrono::milliseconds settle, std::chrono::milliseconds watch)
    {
        Pause(settle);
        const Shot stopped = Window();
        Pause(watch);
        EXPECT_TRUE(SameImageArea(Window(), stopped)) << "the picture is frozen";
        ExpectAlive();
    }

    XSession x_;
    std::optional<ChildProcess> program_;
    unsigned long window_ = 0;
    std::string errorFile_;
};

// Says what is wrong with the viewer's frame in the image area's top-left
// corner at this scale, or nothing when it is right: the smooth viewer's
// 200 x 200 at scale 1, the fast viewer's 80 x 60 stretched four times.
inline std::string WhatIsWrongWithPicture(const Shot& shot, TFrameKind kind)
{
    const int scale = kind == TFrameKind::Fast ? 4 : 1;
    const int width = kind == TFrameKind::Fast ? 320 : 200;
    const int height = kind == TFrameKind::Fast ? 240 : 200;
    return WhatIsWrongWithFrame(Crop(shot, 0, 0, width, height), kind, {scale, 0, 0});
}

// Checks that the image area around the smooth frame shows the background.
inline void ExpectBackgroundAroundTheFrame(const Shot& shot, std::uint32_t background)
{
    for (int y = 0; y < DesignImageHeight; ++y)
        for (int x = 0; x < DesignImageWidth; ++x) {
            if (x < 200 && y < 200) continue;
            ASSERT_EQ(shot.At(x, y), background) << "background at " << x << "," << y;
        }
}

// Compares one rectangle of two shots.
inline bool SameRegion(const Shot& a, const Shot& b, int left, int top, int width, int height)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}
