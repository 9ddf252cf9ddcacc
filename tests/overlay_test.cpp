// The viewers as an overlay on X11, over every window until the first
// input: Xvfb under openbox, a window of the fast viewer's under the
// overlay, input from xdotool, and xsecurelock started after it.
#include "saver_fixture.h"
#include "viewers.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr Area Screen{0, 0, 1024, 768};

// True while another client holds the keyboard: this one cannot grab it.
bool KeyboardHeld(Display* display)
{
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return status == AlreadyGrabbed;
}

// An X session with an ordinary window of the fast viewer's that has the
// focus, and an overlay started over it.
class OverlayFixture {
protected:
    OverlayFixture() : window_({"env", "QT_QPA_PLATFORM=xcb", QUELLET_PATH}, -1, x_.RuntimeDir() + "/window.stderr")
    {
        EXPECT_TRUE(WaitUntil([&] { return RunCommand("xdotool getwindowfocus getwindowname") == "Metaballs\n"; }, PictureTime));
        focused_ = RunCommand("xdotool getwindowfocus");
    }

    std::vector<std::string> Overlay(const TViewerUnderTest& viewer) const { return {viewer.path, "--overlay"}; }

    // Waits until the whole screen is the viewer's frame, animating.
    void WaitForOverlay(const TViewerUnderTest& viewer, const ChildProcess& overlay) const
    {
        const TPlacement placement = PlacementIn(viewer.kind, Screen.width, Screen.height);
        WaitForAnimation(x_, ScreenRoot(x_.Connection()), Screen,
                         [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, placement); }, overlay);
    }

    XSession x_;
    const ChildProcess window_;
    std::string focused_;
};

// True when the cursor the screen shows now has a pixel that is not wholly clear.
bool CursorShows(Display* display)
{
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) return true;
    bool shows = false;
    for (int pixel = 0; pixel < image->width * image->height; ++pixel) shows = shows || (image->pixels[pixel] >> 24) != 0;
    XFree(image);
    return shows;
}

class X11Overlay : public OverlayFixture, public ::testing::TestWithParam<TViewerUnderTest> {};

// The whole screen is the overlay's frame, moving, the window hidden under
// it; it holds the keyboard, and no cursor shows. A key ends it with 0, the
// keyboard is free again and the window that had the focus has it still.
TEST_P(X11Overlay, ShowsOverEveryWindowUntilAKeyAndGivesTheFocusBack)
{
    EXPECT_TRUE(CursorShows(x_.Connection())) << "the window's own cursor";
    const ChildProcess overlay(Overlay(GetParam()), -1, SaidFile(x_));
    WaitForOverlay(GetParam(), overlay);
    EXPECT_TRUE(KeyboardHeld(x_.Connection()));
    EXPECT_FALSE(CursorShows(x_.Connection())) << "a cursor over the overlay";
    RunCommand("xdotool key a");
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x_);
    EXPECT_FALSE(KeyboardHeld(x_.Connection()));
    EXPECT_EQ(RunCommand("xdotool getwindowfocus"), focused_);
    EXPECT_EQ(SaidIn(x_), "");
}

INSTANTIATE_TEST_SUITE_P(EachViewer, X11Overlay, ::testing::ValuesIn(Viewers),
                         [](const auto& info) { return std::string(info.param.name); });

// An input of the pointer, as xdotool gives it.
struct PointerInput {
    const char* name;
    const char* command;
};

void PrintTo(const PointerInput& input, std::ostream* out) { *out << input.name; }

class X11OverlayInput : public OverlayFixture, public ::testing::TestWithParam<PointerInput> {};

// A jitter of the pointer, back and forth by a pixel or two, leaves the
// overlay drawing; the input ends it with 0.
TEST_P(X11OverlayInput, EndsTheOverlayWhereAJitterDoesNot)
{
    const ChildProcess overlay(Overlay(Quellet), -1, SaidFile(x_));
    WaitForOverlay(Quellet, overlay);
    RunCommand("xdotool mousemove_relative 1 0 mousemove_relative 1 1 mousemove_relative -- -2 1 mousemove_relative 0 -2");
    WaitForOverlay(Quellet, overlay);
    RunCommand(std::string("xdotool ") + GetParam().command);
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x_);
}

// Drawing as fast as it can (--delay 0), it hears the input all the same.
TEST_P(X11OverlayInput, EndsTheOverlayAtFullSpeed)
{
    const ChildProcess overlay({ORLUME_PATH, "--overlay", "--delay", "0"}, -1, SaidFile(x_));
    WaitForOverlay(Orlume, overlay);
    RunCommand(std::string("xdotool ") + GetParam().command);
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x_);
}

INSTANTIATE_TEST_SUITE_P(Inputs, X11OverlayInput,
                         ::testing::Values(PointerInput{"Motion", "mousemove_relative 10 0"}, PointerInput{"Button", "click 1"},
                                           PointerInput{"Wheel", "click 4"}),
                         [](const auto& info) { return std::string(info.param.name); });

class X11OverlayInItsSession : public OverlayFixture, public ::testing::Test {};

// xsecurelock started after it shows (its compositing overlay over every
// window) and takes the keyboard: the overlay gives way with 0, and the
// locker runs on, holding the keyboard.
TEST_F(X11OverlayInItsSession, GivesWayToAScreenLockerStartedAfterIt)
{
    const ChildProcess overlay(Overlay(Orlume), -1, SaidFile(x_));
    WaitForOverlay(Orlume, overlay);
    const ChildProcess lock({"env", "HOME=" + x_.RuntimeDir(), "xsecurelock"}, -1, x_.RuntimeDir() + "/lock.log");
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x_);
    EXPECT_TRUE(WaitUntil([&] { return KeyboardHeld(x_.Connection()) || !lock.Running(); }, PictureTime));
    // Past the time it asks for the keyboard in, it holds it still.
    Pause(2s);
    EXPECT_TRUE(lock.Running()) << FileText(x_.RuntimeDir() + "/lock.log");
    EXPECT_TRUE(KeyboardHeld(x_.Connection()));
    // Its helpers, which outlive a locker that is killed, go with it.
    kill(lock.Pid(), SIGTERM);
    EXPECT_EQ(lock.WaitExit(EndingTime).has_value(), true);
    EndProcessesWith("HOME", x_.RuntimeDir());
}

// A keyboard another client holds (a menu open, a game) past the time the
// overlay asks for it in is refused with a clear message and 1.
TEST_F(X11OverlayInItsSession, IsRefusedWhereAnotherClientHoldsTheKeyboard)
{
    Display* holder = XOpenDisplay(nullptr);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(XGrabKeyboard(holder, DefaultRootWindow(holder), False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(holder, False);
    const std::string display = std::getenv("DISPLAY");
    EXPECT_EQ(RunCommand(std::string("timeout 10 ") + ORLUME_PATH + " --overlay 2>&1; echo \"status $?\""),
              "orlume: another program holds the keyboard of display '" + display +
                  "' (grabbed), so the overlay cannot take it\nstatus 1\n");
    XCloseDisplay(holder);
}

// The stop command of the background ends it with 0; and a second overlay
// takes over from the first.
TEST_F(X11OverlayInItsSession, EndsAtTheStopCommandAndForTheNextOverlay)
{
    const ChildProcess first(Overlay(Orlume), -1, SaidFile(x_));
    WaitForOverlay(Orlume, first);
    const ChildProcess second(Overlay(Quellet), -1, SaidFile(x_));
    WaitForOverlay(Quellet, second);
    EXPECT_EQ(first.WaitExit(EndingTime), 0) << SaidIn(x_);
    EXPECT_EQ(RunCommand(std::string(ORLUME_PATH) + " --stop-background 2>&1; echo \"status $?\""), "status 0\n");
    EXPECT_EQ(second.WaitExit(EndingTime), 0) << SaidIn(x_);
    EXPECT_FALSE(KeyboardHeld(x_.Connection()));
}

// On a screen of two monitors, one animation on each, centred on it.
TEST(X11OverlayOnTwoMonitors, DrawsAnAnimationCentredOnEach)
{
    constexpr Area Left{0, 0, 1280, 1024};
    constexpr Area Right{1280, 0, 1024, 768};
    XSession x({{Left.width, Left.height}, {Right.width, Right.height}});
    const ChildProcess overlay({ORLUME_PATH, "--overlay"}, -1, SaidFile(x));
    for (const Area& monitor : {Left, Right}) {
        const TPlacement placement = PlacementIn(TFrameKind::Smooth, monitor.width, monitor.height);
        WaitForAnimation(x, ScreenRoot(x.Connection()), monitor,
                         [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, placement); }, overlay);
    }
}

} // namespace
