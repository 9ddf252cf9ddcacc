// GNOME on X11: the viewers in the real GNOME Shell, run as the session's
// window and compositing manager (gnome-shell --x11) on a session bus of its
// own with a fresh home, and on a system bus of its own where a stand-in for
// GDM answers, without which the shell offers no lock.
#include "overlay_state.h"
#include "saver_fixture.h"
#include "session_bus.h"
#include "system_bus.h"
#include "viewers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
// The top bar's rows, and the rows below it that only the background draws.
constexpr int TopBarHeight = 32;
// The rows above an ordinary window that its title bar and shadow may take.
constexpr int WindowsFrame = 80;

// GNOME Shell on X11 in a private X server, its overview, which it opens at
// its start, closed as a user closes it.
class GnomeSession {
public:
    GnomeSession()
        : system_(bus_.Dir(), DISPLAY_MANAGER_PATH, "GDM"),
          x_(XSession::TWindowManager{bus_.Command({"env", "DBUS_SYSTEM_BUS_ADDRESS=" + system_.Address(), "gnome-shell", "--x11"})})
    {
        // GNOME's wallpaper, which its lock screen shows too, one colour,
        // whatever wallpaper the system has.
        RunCommand(bus_.Shell("gsettings set org.gnome.desktop.background picture-options none"));
        RunCommand(bus_.Shell("gsettings set org.gnome.desktop.background primary-color '#204a87'"));
        const auto overview = [&] {
            return RunCommand(bus_.Shell("gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.freedesktop.DBus.Properties.Get "
                                         "org.gnome.Shell OverviewActive 2>&1"));
        };
        if (!WaitUntil([&] { return overview() == "(<true>,)\n"; }, PictureTime))
            throw std::runtime_error("GNOME Shell opens no overview: " + overview() + FileText(x_.RuntimeDir() + "/window-manager.log"));
        // A key while the overview still opens finds none to close.
        const auto closed = [&] {
            RunCommand("xdotool key Escape");
            return WaitUntil([&] { return overview() == "(<false>,)\n"; }, 500ms);
        };
        if (!WaitUntil(closed, PictureTime))
            throw std::runtime_error("GNOME Shell's overview stays open: " + overview());
    }
    const XSession& X() const { return x_; }
    const SessionBus& Bus() const { return bus_; }
    bool OverviewActive() const
    {
        return RunCommand(bus_.Shell("gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.freedesktop.DBus.Properties.Get "
                                     "org.gnome.Shell OverviewActive 2>&1")) == "(<true>,)\n";
    }
    // What the shell answers to a method of its screensaver's interface.
    std::string ScreenSaver(const std::string& method) const
    {
        return RunCommand(bus_.Shell("gdbus call --session --timeout 10 -d org.gnome.ScreenSaver -o /org/gnome/ScreenSaver "
                                     "-m org.gnome.ScreenSaver." + method + " 2>&1"));
    }

private:
    SessionBus bus_;
    // GDM's stand-in: the shell offers to lock only where it answers.
    SystemBus system_;
    XSession x_;
};

// True where some pixel is of a colour, not a grey: neither the frames nor a blank screen.
bool Coloured(const Shot& shot)
{
    return std::any_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) {
        const std::uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        return red != green || green != blue;
    });
}

std::string Focus() { return RunCommand("xdotool getwindowfocus"); }

// An ordinary window of the session's, once it has the focus.
unsigned long FocusedWindow(const XSession& x)
{
    const unsigned long window = CreateManagedWindow(x.Connection(), {400, 460, 240, 160}, "Plain");
    if (!WaitUntil([&] { return Focus() == std::to_string(window) + "\n"; }, PictureTime)) throw std::runtime_error("the window takes no focus");
    return window;
}

class GnomeOnX11 : public ::testing::TestWithParam<TViewerUnderTest> {};

// The background lies over the shell's wallpaper, below an ordinary window
// and the top bar, which stay whole while the frames go on around them; a
// click on it reaches GNOME's desktop, whose menu opens, and neither a click
// nor alt-tab gives it the focus.
TEST_P(GnomeOnX11, BackgroundBelowEveryWindowAndTheTopBar)
{
    const TViewerUnderTest& viewer = GetParam();
    const GnomeSession gnome;
    const XSession& x = gnome.X();
    const unsigned long root = ScreenRoot(x.Connection());
    const unsigned long window = FocusedWindow(x);
    const std::string focused = std::to_string(window) + "\n";
    const Area cover = RootPosition(x.Connection(), window).area;
    // The top bar's Activities button (the focused application's menu
    // beside it comes as it will).
    const Area bar{0, 0, 120, TopBarHeight};
    const Shot topBar = Grab(x.Connection(), root, bar.left, bar.top, bar.width, bar.height);

    const ChildProcess program({viewer.path, "--background"}, -1, SaidFile(x));
    const TPlacement full = PlacementIn(viewer.kind, ScreenWidth, ScreenHeight);
    const TPlacement belowTheBar{full.scale, full.left, full.top - TopBarHeight};
    // The window white, the top bar as it was, and the frame in the rows
    // between them.
    const auto wrong = [&](const Shot& shot) -> std::string {
        const Shot covered = Crop(shot, cover.left, cover.top, cover.width, cover.height);
        if (std::any_of(covered.pixels.begin(), covered.pixels.end(), [](std::uint32_t p) { return p != 0xFFFFFFu; }))
            return "the window was drawn over";
        if (Crop(shot, bar.left, bar.top, bar.width, bar.height) != topBar) return "the top bar was drawn over";
        return WhatIsWrongWithFrame(Crop(shot, 0, TopBarHeight, ScreenWidth, cover.top - WindowsFrame - TopBarHeight), viewer.kind,
                                    belowTheBar);
    };
    WaitForAnimation(x, root, {0, 0, ScreenWidth, ScreenHeight}, wrong, program);

    // The shell's switcher holds the keyboard, and the focus, while it shows.
    RunCommand("xdotool mousemove 150 600 click 1 key alt+Tab");
    EXPECT_TRUE(WaitUntil([&] { return !KeyboardHeld(x.Connection()) && Focus() == focused; }, PictureTime)) << "the focus left the window";
    EXPECT_FALSE(WaitUntil([&] { return Focus() != focused; }, 1s)) << "the focus left the window";
    // GNOME's background menu takes the keyboard while it is open.
    RunCommand("xdotool mousemove 150 600 click 3");
    EXPECT_TRUE(WaitUntil([&] { return KeyboardHeld(x.Connection()); }, PictureTime)) << "GNOME's background menu opens";
    RunCommand("xdotool key Escape");
    EXPECT_TRUE(WaitUntil([&] { return !KeyboardHeld(x.Connection()); }, PictureTime)) << "GNOME's background menu closes";
    EXPECT_EQ(Focus(), focused);
    WaitForAnimation(x, root, {0, 0, ScreenWidth, ScreenHeight}, wrong, program);

    kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.WaitExit(EndingTime), 0) << SaidIn(x);
    EXPECT_EQ(SaidIn(x), "");
}

INSTANTIATE_TEST_SUITE_P(EachViewer, GnomeOnX11, ::testing::ValuesIn(Viewers), [](const auto& info) { return std::string(info.param.name); });

// What ends the overlay: a key, the pointer's motion; and a key where the
// overview was open as it started.
enum class TEnding { Key, Motion, KeyOverTheOverview };

void PrintTo(TEnding ending, std::ostream* out)
{
    constexpr const char* Names[] = {"Key", "Motion", "KeyOverTheOverview"};
    *out << Names[static_cast<int>(ending)];
}

class GnomeOverlayOnX11 : public ::testing::TestWithParam<TEnding> {};

// The overlay covers every window and the top bar, also where the overview
// was open (it is closed first: the shell holds the keyboard while it
// shows), until the first input, which ends it with status 0 and gives
// the focus back to the window that had it.
TEST_P(GnomeOverlayOnX11, CoversEverythingUntilTheFirstInput)
{
    const GnomeSession gnome;
    const XSession& x = gnome.X();
    const unsigned long root = ScreenRoot(x.Connection());
    const unsigned long window = FocusedWindow(x);
    RunCommand("xdotool mousemove 300 300");
    if (GetParam() == TEnding::KeyOverTheOverview) {
        RunCommand("xdotool key super");
        ASSERT_TRUE(WaitUntil([&] { return gnome.OverviewActive(); }, PictureTime)) << "the overview opens";
    }
    // As the session starts it, on the session's bus.
    const ChildProcess overlay(gnome.Bus().Command({QUELLET_PATH, "--overlay"}), -1, SaidFile(x));
    const TPlacement placement = PlacementIn(TFrameKind::Fast, ScreenWidth, ScreenHeight);
    const auto framed = [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Fast, placement); };
    WaitForAnimation(x, root, {0, 0, ScreenWidth, ScreenHeight}, framed, overlay);

    RunCommand(GetParam() == TEnding::Motion ? "xdotool mousemove_relative 10 10" : "xdotool key a");
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x);
    EXPECT_EQ(SaidIn(x), "");
    EXPECT_FALSE(gnome.OverviewActive());
    EXPECT_TRUE(WaitUntil([&] { return Focus() == std::to_string(window) + "\n"; }, PictureTime)) << "the focus is not back: " << Focus();
}

INSTANTIATE_TEST_SUITE_P(EachEnding, GnomeOverlayOnX11, ::testing::Values(TEnding::Key, TEnding::Motion, TEnding::KeyOverTheOverview),
                         PrintedName());

class GnomeLockOnX11 : public ::testing::TestWithParam<TOverlayState> {};

// GNOME's lock locks over the overlay at once: the shell's screen shield
// takes the screen, where the overlay's frame shows no more, a key shows
// the lock screen over it, and the overlay, once it runs, gives way and
// ends; the lock stays.
TEST_P(GnomeLockOnX11, LocksAtOnceAndTheOverlayGivesWay)
{
    const GnomeSession gnome;
    const XSession& x = gnome.X();
    const unsigned long root = ScreenRoot(x.Connection());
    // The screensaver's service (gjs's) answers once the shell's shield is up.
    ASSERT_TRUE(WaitUntil([&] { return gnome.ScreenSaver("GetActive") == "(false,)\n"; }, PictureTime, 100ms))
        << gnome.ScreenSaver("GetActive");

    const ChildProcess overlay({QUELLET_PATH, "--overlay"}, -1, SaidFile(x));
    const TPlacement placement = PlacementIn(TFrameKind::Fast, ScreenWidth, ScreenHeight);
    const auto framed = [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Fast, placement); };
    WaitForAnimation(x, root, {0, 0, ScreenWidth, ScreenHeight}, framed, overlay);
    if (GetParam() == TOverlayState::Stopped) kill(overlay.Pid(), SIGSTOP);

    EXPECT_EQ(gnome.ScreenSaver("Lock"), "()\n");
    const auto locked = [&] { return gnome.ScreenSaver("GetActive") == "(true,)\n"; };
    EXPECT_TRUE(WaitUntil(locked, PictureTime)) << "the session locks";
    const auto screen = [&] { return Grab(x.Connection(), root, 0, 0, ScreenWidth, ScreenHeight); };
    // The shield blanks the screen at first.
    EXPECT_TRUE(WaitUntil([&] { return !framed(screen()).empty(); }, PictureTime)) << "the lock covers the overlay's frame";
    // A key shows the lock screen, GNOME's wallpaper in colour, which neither
    // the frame nor the blank shows.
    RunCommand("xdotool key shift");
    const auto lockScreenShows = [&] { return WaitUntil([&] { return Coloured(screen()); }, PictureTime); };
    EXPECT_TRUE(lockScreenShows()) << "the lock screen over the overlay";

    if (GetParam() == TOverlayState::Stopped) kill(overlay.Pid(), SIGCONT);
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x);
    EXPECT_EQ(SaidIn(x), "");
    EXPECT_TRUE(locked()) << "the lock stays";
    EXPECT_TRUE(lockScreenShows()) << "the lock screen once the overlay has gone";
}

INSTANTIATE_TEST_SUITE_P(OverARunningOrStoppedOverlay, GnomeLockOnX11, ::testing::Values(TOverlayState::Running, TOverlayState::Stopped),
                         PrintedName());

// What may keep the idle overlay from starting: nothing, GNOME's lock, or
// a program that inhibits idleness (a video that plays).
enum class TIdleState { Free, Locked, Inhibited };

void PrintTo(TIdleState state, std::ostream* out)
{
    *out << (state == TIdleState::Free ? "free" : state == TIdleState::Locked ? "locked" : "inhibited");
}

class GnomeIdleOnX11 : public ::testing::TestWithParam<TIdleState> {};

// With --idle the overlay shows each time the session has had no input for
// that long, and a key ends it, while the program goes on watching; not
// while the session is locked, nor while a program inhibits idleness.
TEST_P(GnomeIdleOnX11, ShowsTheOverlayEachIdleTimeUnlessLockedOrInhibited)
{
    const GnomeSession gnome;
    const XSession& x = gnome.X();
    const unsigned long root = ScreenRoot(x.Connection());
    // GNOME's session manager's stand-in, on the session bus.
    std::optional<ChildProcess> inhibitor;
    if (GetParam() == TIdleState::Inhibited) {
        const std::string log = gnome.Bus().Dir() + "/session_manager.log";
        inhibitor.emplace(gnome.Bus().Command({"sh", "-c", "DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS exec /usr/bin/python3 -B " +
                                                               std::string(SESSION_MANAGER_PATH)}),
                          -1, log);
        ASSERT_TRUE(WaitUntilReady(*inhibitor, log)) << FileText(log);
    }
    if (GetParam() == TIdleState::Locked) {
        ASSERT_TRUE(WaitUntil([&] { return gnome.ScreenSaver("GetActive") == "(false,)\n"; }, PictureTime, 100ms));
        EXPECT_EQ(gnome.ScreenSaver("Lock"), "()\n");
        ASSERT_TRUE(WaitUntil([&] { return gnome.ScreenSaver("GetActive") == "(true,)\n"; }, PictureTime)) << "the session locks";
    }
    constexpr auto IdleTime = 2s;
    const ChildProcess watching(gnome.Bus().Command({QUELLET_PATH, "--overlay", "--idle", std::to_string(IdleTime.count())}), -1,
                                SaidFile(x));
    const TPlacement placement = PlacementIn(TFrameKind::Fast, ScreenWidth, ScreenHeight);
    const auto framed = [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Fast, placement); };
    const auto overlaid = [&] { return framed(Grab(x.Connection(), root, 0, 0, ScreenWidth, ScreenHeight)).empty(); };

    if (GetParam() != TIdleState::Free) {
        // Idle time after idle time passes, and none shows it.
        EXPECT_FALSE(WaitUntil([&] { return overlaid() || !watching.Running(); }, 3 * IdleTime)) << "an overlay started";
        EXPECT_TRUE(watching.Running()) << SaidIn(x);
    } else {
        for (int time = 0; time < 2; ++time) {
            WaitForAnimation(x, root, {0, 0, ScreenWidth, ScreenHeight}, framed, watching);
            RunCommand("xdotool key shift");
            EXPECT_TRUE(WaitUntil([&] { return !overlaid(); }, PictureTime)) << "a key ends the overlay";
            EXPECT_TRUE(watching.Running()) << SaidIn(x);
        }
    }
    kill(watching.Pid(), SIGTERM);
    EXPECT_EQ(watching.WaitExit(EndingTime), 0) << SaidIn(x);
    EXPECT_EQ(SaidIn(x), "");
}

INSTANTIATE_TEST_SUITE_P(FreeLockedOrInhibited, GnomeIdleOnX11,
                         ::testing::Values(TIdleState::Free, TIdleState::Locked, TIdleState::Inhibited), [](const auto& info) {
                             return info.param == TIdleState::Free ? "Free" : info.param == TIdleState::Locked ? "Locked" : "Inhibited";
                         });

} // namespace
