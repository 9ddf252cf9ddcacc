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
// it; no cursor shows. A key ends it with 0, and reaches no window below:
// Space, which would press the window's START, leaves it as it was. The
// window that had the focus has it again.
TEST_P(X11Overlay, ShowsOverEveryWindowUntilAKeyAndGivesTheFocusBack)
{
    EXPECT_TRUE(CursorShows(x_.Connection())) << "the window's own cursor";
    const unsigned long window = std::stoul(focused_);
    const WindowBox box = RootPosition(x_.Connection(), window);
    const Shot unstarted = Grab(x_.Connection(), window, 0, 0, box.area.width, box.area.height);
    const ChildProcess overlay(Overlay(GetParam()), -1, SaidFile(x_));
    WaitForOverlay(GetParam(), overlay);
    EXPECT_FALSE(CursorShows(x_.Connection())) << "a cursor over the overlay";
    // Its window, its frames and its events on one connection.
    EXPECT_EQ(ConnectionsOfProcess(x_.Connection(), overlay.Pid()), 1);
    RunCommand("xdotool key space");
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x_);
    // The window manager may settle the focus a moment later.
    EXPECT_TRUE(WaitUntil([&] { return RunCommand("xdotool getwindowfocus") == focused_; }, PictureTime))
        << RunCommand("xdotool getwindowfocus");
    // Started, the window would show its first frame within its pace.
    Pause(1s);
    EXPECT_TRUE(Grab(x_.Connection(), window, 0, 0, box.area.width, box.area.height) == unstarted) << "the key reached the window";
    EXPECT_EQ(SaidIn(x_), "");
}

INSTANTIATE_TEST_SUITE_P(EachViewer, X11Overlay, ::testing::ValuesIn(Viewers),
                         [](const auto& info) { return std::string(info.param.name); });

// An input of the keyboard or the pointer, as xdotool gives it.
struct OverlayInput {
    const char* name;
    const char* command;
};

void PrintTo(const OverlayInput& input, std::ostream* out) { *out << input.name; }

class X11OverlayInput : public OverlayFixture, public ::testing::TestWithParam<OverlayInput> {};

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
                         ::testing::Values(OverlayInput{"Motion", "mousemove_relative 10 0"}, OverlayInput{"Button", "click 1"},
                                           OverlayInput{"Wheel", "click 4"}, OverlayInput{"Key", "key a"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window that comes over the overlay once it shows, on a desktop with
// no other: of no window manager's and over a small part of the screen (a
// menu, a tooltip), or an ordinary one that the window manager frames and
// focuses (openbox stacks it below the overlay, marco raises it over
// everything). The overlay goes on, over it again, its frame the whole
// screen, and has the focus again: a key ends it with 0.
enum class TComing { SmallOverrideRedirect, Ordinary };

struct ComingCase {
    const char* name;
    TComing coming;
    // Empty for openbox.
    std::vector<std::string> windowManager;
};

void PrintTo(const ComingCase& c, std::ostream* out) { *out << c.name; }

class X11OverlayUnderAWindow : public ::testing::TestWithParam<ComingCase> {};

TEST_P(X11OverlayUnderAWindow, GoesOnOverIt)
{
    XSession x(XSession::TWindowManager{GetParam().windowManager});
    // marco's compositing manager maps its overlay window over the whole
    // screen a moment after marco starts, which an overlay shown then gives way to.
    if (!GetParam().windowManager.empty()) {
        ASSERT_TRUE(WaitUntil([&] { return ScreenIsComposited(x.Connection()); }, PictureTime)) << "marco composites the screen";
    }
    const ChildProcess overlay(std::vector<std::string>{QUELLET_PATH, "--overlay"}, -1, SaidFile(x));
    const TPlacement placement = PlacementIn(TFrameKind::Fast, Screen.width, Screen.height);
    const auto whole = [&] {
        WaitForAnimation(x, ScreenRoot(x.Connection()), Screen,
                         [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Fast, placement); }, overlay);
    };
    whole();
    if (GetParam().coming == TComing::SmallOverrideRedirect)
        MoveWindow(x.Connection(), CreatePlainWindow(x.Connection(), 200, 100), 400, 300);
    else
        CreateOrdinaryWindow(x.Connection(), 400, 300);
    whole();
    RunCommand("xdotool key a");
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x);
}

INSTANTIATE_TEST_SUITE_P(Windows, X11OverlayUnderAWindow,
                         ::testing::Values(ComingCase{"SmallOverrideRedirect", TComing::SmallOverrideRedirect, {}},
                                           ComingCase{"Ordinary", TComing::Ordinary, {}},
                                           ComingCase{"OrdinaryUnderMarco", TComing::Ordinary, {"marco"}}),
                         [](const auto& info) { return std::string(info.param.name); });

class X11OverlayInItsSession : public OverlayFixture, public ::testing::Test {};

// A client that grabs the keyboard or the pointer, as a screen locker does
// before it shows anything (xtrlock shows nothing at all, XScreenSaver
// grabs before it maps its windows): the overlay gives way with 0, and the
// grab stays the client's. The lockers themselves are locker_test's.
enum class TGrabbed { Keyboard, Pointer };

class X11OverlayUnderAGrab : public OverlayFixture, public ::testing::TestWithParam<TGrabbed> {};

TEST_P(X11OverlayUnderAGrab, GivesWayAtOnce)
{
    const ChildProcess overlay(Overlay(Quellet), -1, SaidFile(x_));
    WaitForOverlay(Quellet, overlay);
    Display* locker = XOpenDisplay(nullptr);
    ASSERT_NE(locker, nullptr);
    const Window root = DefaultRootWindow(locker);
    const int status = GetParam() == TGrabbed::Keyboard
                           ? XGrabKeyboard(locker, root, False, GrabModeAsync, GrabModeAsync, CurrentTime)
                           : XGrabPointer(locker, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XSync(locker, False);
    EXPECT_EQ(status, GrabSuccess);
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x_);
    EXPECT_EQ(SaidIn(x_), "");
    XCloseDisplay(locker);
}

INSTANTIATE_TEST_SUITE_P(Grabs, X11OverlayUnderAGrab, ::testing::Values(TGrabbed::Keyboard, TGrabbed::Pointer),
                         [](const auto& info) { return info.param == TGrabbed::Keyboard ? "Keyboard" : "Pointer"; });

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

// Over the desktop's background, which runs on beneath it (resting, as
// nothing shows it) and animates again once a key has ended the overlay.
TEST(X11OverlayOverTheBackground, LeavesItDrawingAfter)
{
    XSession x;
    const unsigned long root = ScreenRoot(x.Connection());
    const ChildProcess background({ORLUME_PATH, "--background"}, -1, x.RuntimeDir() + "/background.stderr");
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, Screen.width, Screen.height);
    const auto smooth = [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, placement); };
    WaitForAnimation(x, root, Screen, smooth, background);
    {
        const ChildProcess overlay({QUELLET_PATH, "--overlay"}, -1, SaidFile(x));
        const TPlacement fast = PlacementIn(TFrameKind::Fast, Screen.width, Screen.height);
        WaitForAnimation(x, root, Screen, [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Fast, fast); }, overlay);
        RunCommand("xdotool key a");
        EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x);
    }
    WaitForAnimation(x, root, Screen, smooth, background);
    EXPECT_EQ(FileText(x.RuntimeDir() + "/background.stderr"), "");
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
