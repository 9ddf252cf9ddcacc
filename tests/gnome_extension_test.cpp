// GNOME on Wayland: the desktop's background and the overlay, which GNOME
// Shell offers no layer for, shown through the package's extension in the
// real shell, headless, driven by mutter's remote desktop devices and read
// back by the shell's screenshot service.
#include "overlay_state.h"
#include "frame_check.h"
#include "saver_fixture.h"
#include "gnome_wayland_session.h"
#include "viewers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr char Extension[] = "metaballs-desktop@metaballs";
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
constexpr int TopBarHeight = GnomeWaylandSession::TopBarHeight;
// The top bar's left end, where its Activities button lies.
constexpr int ActivitiesWidth = 120;
// The rows below a window that its shadow may take.
constexpr int FormShadow = 16;
// GNOME's wallpaper, as the session sets it: one colour.
constexpr std::uint32_t Wallpaper = 0x204A87;

// GNOME Shell on Wayland with the extension installed in the user's home
// and, unless told otherwise, enabled.
enum class TExtension { Enabled, Disabled };

class HostingSession {
public:
    explicit HostingSession(TExtension extension = TExtension::Enabled,
                            std::vector<TGnomeSetup::TMonitor> monitors = {{ScreenWidth, ScreenHeight}})
        : gnome_(TGnomeSetup{{GNOME_EXTENSION_DIR}, std::move(monitors)})
    {
        // A user's keyboard and pointer, there from the session's start:
        // mutter makes the remote desktop's at their first event.
        if (!gnome_.Key("shift") || !gnome_.MoveTo(ScreenWidth / 2, ScreenHeight / 2))
            throw std::runtime_error("the shell takes no input");
        if (extension == TExtension::Disabled) return;
        if (!gnome_.EnableExtension(Extension)) throw std::runtime_error("the shell does not enable " + std::string(Extension));
        if (!WaitUntil([&] { return gnome_.ExtensionState(Extension) == "ENABLED"; }, PictureTime))
            throw std::runtime_error("the extension does not run: " + gnome_.ExtensionState(Extension) + gnome_.Log());
    }
    const GnomeWaylandSession& Gnome() const { return gnome_; }

    // A program started as a client of the shell, its standard error kept.
    ChildProcess Start(const std::vector<std::string>& command) const
    {
        std::vector<std::string> line = gnome_.Environment();
        line.insert(line.end(), command.begin(), command.end());
        return ChildProcess(line, -1, SaidFile());
    }
    std::string SaidFile() const { return gnome_.RuntimeDir() + "/viewer.stderr"; }
    std::string Said() const { return FileText(SaidFile()); }

    // Opens the fast viewer's form, an ordinary window with the focus, its
    // own messages apart; it closes with the session.
    void OpenWindow()
    {
        std::vector<std::string> line = gnome_.Environment();
        line.insert(line.end(), {"QT_QPA_PLATFORM=wayland", QUELLET_PATH});
        const std::size_t open = windows_.size();
        windows_.emplace_back(line, -1, gnome_.RuntimeDir() + "/window.stderr");
        const auto shown = [&] {
            const std::vector<GnomeWaylandSession::TWindow> windows = gnome_.Windows();
            return windows.size() == open + 1 && FocusedTitle() == "Metaballs";
        };
        if (!WaitUntil(shown, PictureTime)) throw std::runtime_error("the window shows with no focus");
    }
    std::string FocusedTitle() const
    {
        for (const GnomeWaylandSession::TWindow& window : gnome_.Windows())
            if (window.focused) return window.title;
        return "no window has the focus";
    }
    // The windows the shell lists (in alt-tab and the overview) that are
    // not the viewer's forms, by their titles.
    std::string OthersListed() const
    {
        std::string others;
        for (const GnomeWaylandSession::TWindow& window : gnome_.Windows())
            if (window.title != "Metaballs") others += window.title + " ";
        return others;
    }

    // The program the extension started in this session, which draws; 0
    // where none runs.
    int HostedPid() const
    {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream file(entry.path() / "environ");
            const std::string environment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const auto has = [&](const std::string& variable) { return environment.find(variable + '\0') != std::string::npos; };
            if (has("METABALLS_HOSTED_BY=gnome-shell") && has("XDG_RUNTIME_DIR=" + gnome_.RuntimeDir()))
                return std::stoi(entry.path().filename().string());
        }
        return 0;
    }

private:
    GnomeWaylandSession gnome_;
    std::list<ChildProcess> windows_;
};

// Waits until the screen passes the check, and then shows another picture
// that passes it too: the frames go on; the program runs all along.
void WaitForAnimation(const HostingSession& session, const std::function<std::string(const Shot&)>& wrong, const ChildProcess& program)
{
    WaitForAnimation([&] { return session.Gnome().Grab(); }, wrong, program, [&] { return session.Said(); });
}

// The background's frame, centred on the monitor below the top bar, in
// the rows below the windows; the windows and the top bar as they were.
std::function<std::string(const Shot&)> BackgroundWithWindows(TFrameKind kind, const Shot& before)
{
    int lowest = TopBarHeight;
    for (int y = TopBarHeight; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            if (before.At(x, y) != Wallpaper) lowest = y;
    const int below = lowest + 1 + FormShadow;
    return [kind, before, below](const Shot& shot) -> std::string {
        // The top bar's Activities button: its clock goes on, as does the
        // remote desktop's mark at its right.
        if (Crop(shot, 0, 0, ActivitiesWidth, TopBarHeight) != Crop(before, 0, 0, ActivitiesWidth, TopBarHeight))
            return "the top bar was drawn over";
        for (int y = TopBarHeight; y < below; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                if (before.At(x, y) != Wallpaper && shot.At(x, y) != before.At(x, y))
                    return "a window was drawn over at " + std::to_string(x) + "," + std::to_string(y);
        const TPlacement placement = PlacementIn(kind, ScreenWidth, ScreenHeight - TopBarHeight);
        return WhatIsWrongWithFrame(Crop(shot, 0, below, ScreenWidth, ScreenHeight - below), kind,
                                    {placement.scale, placement.left, placement.top + TopBarHeight - below});
    };
}

// The background's frame on a monitor, below the top bar on the primary
// one (the first, at the screen's top left).
std::function<std::string(const Shot&)> BackgroundOn(TFrameKind kind, Area monitor)
{
    return [kind, monitor](const Shot& shot) {
        const bool primary = monitor.left == 0 && monitor.top == 0;
        const int top = monitor.top + (primary ? TopBarHeight : 0);
        const int height = monitor.height - (top - monitor.top);
        return WhatIsWrongWithFrame(Crop(shot, monitor.left, top, monitor.width, height), kind, PlacementIn(kind, monitor.width, height));
    };
}

// Waits until the monitor shows the background's frame, and then another
// there: that monitor's own frames go on, whatever the others show.
void WaitForAnimationOn(const HostingSession& session, TFrameKind kind, Area monitor, const ChildProcess& program)
{
    const auto grab = [&] { return session.Gnome().Grab(); };
    const auto said = [&] { return session.Said(); };
    const auto wrong = BackgroundOn(kind, monitor);
    const auto there = [monitor](const Shot& shot) { return Crop(shot, monitor.left, monitor.top, monitor.width, monitor.height); };
    const Shot first = there(WaitForPicture(grab, wrong, program, said));
    WaitForPicture(grab, [&](const Shot& shot) { return there(shot) == first ? std::string("no new frame there") : wrong(shot); }, program,
                   said);
}

// The overlay's frame over the whole screen, top bar and windows alike.
std::function<std::string(const Shot&)> OverlayFrame(TFrameKind kind)
{
    return [kind](const Shot& shot) { return WhatIsWrongWithFrame(shot, kind, PlacementIn(kind, ScreenWidth, ScreenHeight)); };
}

// The black left of the frame (in the margin left of the background's
// frame) where a right click at (MenuX, MenuY) opens GNOME's menu.
constexpr int MenuX = 4;
constexpr int MenuY = 600;
bool MenuShows(const Shot& shot)
{
    const Shot margin = Crop(shot, MenuX + 8, MenuY + 8, 16, 40);
    return std::any_of(margin.pixels.begin(), margin.pixels.end(), [](std::uint32_t p) { return p != 0; });
}

class GnomeBackground : public ::testing::TestWithParam<TViewerUnderTest> {};

// The background lies below the ordinary windows (the focused one, and one
// below it) and the top bar, which stay whole while the frames go on
// around them; it takes no focus, is neither
// in alt-tab nor the overview, and a right click on it opens GNOME's menu
// of the desktop. --stop-background ends it, and the program that asked
// for it with status 0.
TEST_P(GnomeBackground, BelowEveryWindowAndTheTopBar)
{
    const TViewerUnderTest& viewer = GetParam();
    HostingSession session;
    const GnomeWaylandSession& gnome = session.Gnome();
    session.OpenWindow();
    session.OpenWindow();
    const Shot before = gnome.Grab();

    const ChildProcess program = session.Start({viewer.path, "--background"});
    const auto wrong = BackgroundWithWindows(viewer.kind, before);
    WaitForAnimation(session, wrong, program);
    EXPECT_EQ(session.FocusedTitle(), "Metaballs") << "the window keeps the focus";
    EXPECT_EQ(session.OthersListed(), "") << "the background is in the window list";

    ASSERT_TRUE(gnome.Key("alt+Tab"));
    EXPECT_FALSE(WaitUntil([&] { return session.FocusedTitle() != "Metaballs"; }, 1s)) << "alt-tab moved the focus";
    const auto menuShows = [&] { return MenuShows(gnome.Grab()); };
    ASSERT_FALSE(menuShows()) << "the margin is black";
    ASSERT_TRUE(gnome.MoveTo(MenuX, MenuY) && gnome.Click(3));
    EXPECT_TRUE(WaitUntil(menuShows, PictureTime)) << "GNOME's menu of the desktop opens";
    ASSERT_TRUE(gnome.Key("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !menuShows(); }, PictureTime)) << "GNOME's menu closes";
    EXPECT_EQ(session.FocusedTitle(), "Metaballs");
    WaitForAnimation(session, wrong, program);

    // On the next workspace, which holds no window, the whole frame: the
    // focus, which had the window on the first, goes nowhere.
    ASSERT_TRUE(gnome.Key("ctrl+alt+Right"));
    WaitForAnimation(session, BackgroundOn(viewer.kind, {0, 0, ScreenWidth, ScreenHeight}), program);

    const ChildProcess stop = session.Start({viewer.path, "--stop-background"});
    EXPECT_EQ(stop.WaitExit(EndingTime), 0) << session.Said();
    EXPECT_EQ(program.WaitExit(EndingTime), 0) << session.Said();
    const auto wallpaper = [&] {
        const Shot below = Crop(gnome.Grab(), 0, TopBarHeight, ScreenWidth, ScreenHeight - TopBarHeight);
        return std::all_of(below.pixels.begin(), below.pixels.end(), [](std::uint32_t p) { return p == Wallpaper; });
    };
    EXPECT_TRUE(WaitUntil(wallpaper, PictureTime)) << "the background is gone";
    EXPECT_EQ(session.Said(), "");
}

INSTANTIATE_TEST_SUITE_P(EachViewer, GnomeBackground, ::testing::ValuesIn(Viewers), [](const auto& info) { return std::string(info.param.name); });

// On two monitors, a frame on each, placed and centred on its own.
TEST(GnomeBackgroundOnMonitors, ShowsAFrameOnEachMonitor)
{
    const HostingSession session(TExtension::Enabled, {{1024, 768}, {800, 600}});
    const ChildProcess program = session.Start({ORLUME_PATH, "--background"});
    for (const Area& monitor : session.Gnome().Monitors()) {
        SCOPED_TRACE("monitor at " + std::to_string(monitor.left) + "," + std::to_string(monitor.top));
        WaitForAnimationOn(session, TFrameKind::Smooth, monitor, program);
    }
    EXPECT_EQ(session.Said(), "");
}

// A monitor plugged in while the background runs gets its own frames, and
// the first keeps its own; unplugged, it takes nothing with it: the first
// goes on, and the program with it, silent.
TEST(GnomeBackgroundOnMonitors, FollowsAMonitorAddedAndRemoved)
{
    const HostingSession session;
    const GnomeWaylandSession& gnome = session.Gnome();
    const Area first = gnome.Monitors().front();
    const ChildProcess program = session.Start({QUELLET_PATH, "--background"});
    WaitForAnimationOn(session, TFrameKind::Fast, first, program);
    {
        const GnomeWaylandSession::AddedMonitor added = gnome.AddMonitor(800, 600);
        for (const Area& monitor : {added.Place(), first}) {
            SCOPED_TRACE("monitor at " + std::to_string(monitor.left) + "," + std::to_string(monitor.top));
            WaitForAnimationOn(session, TFrameKind::Fast, monitor, program);
        }
    }
    EXPECT_TRUE(WaitUntil([&] { return gnome.Grab().width == first.width; }, PictureTime)) << "the monitor is still there";
    WaitForAnimationOn(session, TFrameKind::Fast, first, program);
    EXPECT_EQ(session.Said(), "");
}

// The background goes on while the screen is locked, hidden by the shell;
// ending the program that asked for it ends the background with it: the
// extension's program lives no longer than its caller.
TEST(GnomeBackgroundHost, GoesOnWhileLockedAndEndsWithTheProgramThatAskedForIt)
{
    const HostingSession session;
    const GnomeWaylandSession& gnome = session.Gnome();
    const ChildProcess program = session.Start({QUELLET_HACK_PATH, "--background"});
    const auto framed = [&](const Shot& shot) {
        const TPlacement placement = PlacementIn(TFrameKind::Fast, ScreenWidth, ScreenHeight - TopBarHeight);
        return WhatIsWrongWithFrame(Crop(shot, 0, TopBarHeight, ScreenWidth, ScreenHeight - TopBarHeight), TFrameKind::Fast, placement);
    };
    WaitForAnimation(session, framed, program);
    ASSERT_NE(session.HostedPid(), 0);
    // It goes on while the screen is locked, hidden by the shell.
    ASSERT_TRUE(WaitUntil([&] { return gnome.ScreenSaver("GetActive") == "(false,)\n"; }, PictureTime, 100ms));
    EXPECT_EQ(gnome.ScreenSaver("Lock"), "()\n");
    EXPECT_TRUE(WaitUntil([&] { return gnome.ScreenSaver("GetActive") == "(true,)\n"; }, PictureTime)) << "the session locks";
    EXPECT_TRUE(WaitUntil([&] { return !framed(gnome.Grab()).empty(); }, PictureTime)) << "the lock covers the background";
    EXPECT_FALSE(WaitUntil([&] { return !program.Running(); }, 1s)) << "the background ended with the lock: " << session.Said();
    kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.WaitExit(EndingTime), 0) << session.Said();
    EXPECT_TRUE(WaitUntil([&] { return session.HostedPid() == 0; }, EndingTime)) << "the background's program ends";
}

// What ends the overlay: a key, a button, the pointer's motion; and a key
// where the overview was open as it started.
enum class TEnding { Key, Button, Motion, KeyOverTheOverview, KeyOverAMenu };

void PrintTo(TEnding ending, std::ostream* out)
{
    constexpr const char* Names[] = {"Key", "Button", "Motion", "KeyOverTheOverview", "KeyOverAMenu"};
    *out << Names[static_cast<int>(ending)];
}

class GnomeOverlay : public ::testing::TestWithParam<TEnding> {};

// The overlay covers every window and the top bar, also where the overview
// or a menu of the top bar was open, until the first input, which ends it with status 0 and
// reaches no window: the window that had the focus has it again.
TEST_P(GnomeOverlay, CoversEverythingUntilTheFirstInput)
{
    HostingSession session;
    const GnomeWaylandSession& gnome = session.Gnome();
    session.OpenWindow();
    if (GetParam() == TEnding::KeyOverTheOverview) {
        ASSERT_TRUE(gnome.Key("super"));
        ASSERT_TRUE(WaitUntil([&] { return gnome.OverviewActive(); }, PictureTime)) << "the overview opens";
    }
    if (GetParam() == TEnding::KeyOverAMenu) {
        // The top bar's system menu, at its right end, which takes the keyboard while open.
        const Shot closed = gnome.Grab();
        ASSERT_TRUE(gnome.MoveTo(ScreenWidth - 20, TopBarHeight / 2) && gnome.Click());
        ASSERT_TRUE(WaitUntil([&] { return gnome.Grab() != closed; }, PictureTime)) << "the menu opens";
    }
    const ChildProcess overlay = session.Start({QUELLET_PATH, "--overlay"});
    WaitForAnimation(session, OverlayFrame(TFrameKind::Fast), overlay);
    EXPECT_EQ(session.OthersListed(), "") << "the overlay is in the window list";

    switch (GetParam()) {
    case TEnding::Key:
    case TEnding::KeyOverTheOverview:
    case TEnding::KeyOverAMenu: ASSERT_TRUE(gnome.Key("a")); break;
    case TEnding::Button: ASSERT_TRUE(gnome.Click(1)); break;
    // The pointer enters the overlay's surface where it comes to rest, so
    // the first motion over the surface is the second.
    case TEnding::Motion: ASSERT_TRUE(gnome.MoveTo(300, 300) && gnome.MoveTo(320, 320)); break;
    }
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << session.Said();
    EXPECT_EQ(session.Said(), "");
    EXPECT_FALSE(gnome.OverviewActive());
    EXPECT_TRUE(WaitUntil([&] { return session.FocusedTitle() == "Metaballs"; }, PictureTime)) << session.FocusedTitle();
    EXPECT_TRUE(WaitUntil([&] { return !OverlayFrame(TFrameKind::Fast)(gnome.Grab()).empty(); }, PictureTime)) << "the overlay is gone";
}

INSTANTIATE_TEST_SUITE_P(EachEnding, GnomeOverlay,
                         ::testing::Values(TEnding::Key, TEnding::Button, TEnding::Motion, TEnding::KeyOverTheOverview,
                                           TEnding::KeyOverAMenu),
                         PrintedName());

class GnomeLock : public ::testing::TestWithParam<TOverlayState> {};

// GNOME's lock locks over the overlay at once: the lock screen shows over
// it, and the overlay, once it runs, gives way and ends; the lock stays.
TEST_P(GnomeLock, LocksAtOnceAndTheOverlayGivesWay)
{
    const HostingSession session;
    const GnomeWaylandSession& gnome = session.Gnome();
    ASSERT_TRUE(WaitUntil([&] { return gnome.ScreenSaver("GetActive") == "(false,)\n"; }, PictureTime, 100ms))
        << gnome.ScreenSaver("GetActive");
    const ChildProcess overlay = session.Start({QUELLET_PATH, "--overlay"});
    const auto framed = OverlayFrame(TFrameKind::Fast);
    WaitForAnimation(session, framed, overlay);
    // The drawing program, which the extension started.
    const int pid = session.HostedPid();
    ASSERT_NE(pid, 0);
    if (GetParam() == TOverlayState::Stopped) kill(pid, SIGSTOP);

    EXPECT_EQ(gnome.ScreenSaver("Lock"), "()\n");
    const auto locked = [&] { return gnome.ScreenSaver("GetActive") == "(true,)\n"; };
    EXPECT_TRUE(WaitUntil(locked, PictureTime)) << "the session locks";
    EXPECT_TRUE(WaitUntil([&] { return !framed(gnome.Grab()).empty(); }, PictureTime)) << "the lock covers the overlay";
    if (GetParam() == TOverlayState::Stopped) kill(pid, SIGCONT);
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << session.Said();
    EXPECT_EQ(session.Said(), "");
    EXPECT_TRUE(locked()) << "the lock stays";

    // While locked, no overlay starts.
    const ChildProcess refused = session.Start({QUELLET_PATH, "--overlay"});
    EXPECT_EQ(refused.WaitExit(EndingTime), 1);
    EXPECT_NE(session.Said().find("the screen is locked"), std::string::npos) << session.Said();
}

INSTANTIATE_TEST_SUITE_P(OverARunningOrStoppedOverlay, GnomeLock, ::testing::Values(TOverlayState::Running, TOverlayState::Stopped),
                         PrintedName());

// Without the extension enabled, the background and the overlay are
// refused with a message that says how to enable it.
TEST(GnomeWithoutTheExtension, SaysHowToEnableIt)
{
    const HostingSession session(TExtension::Disabled);
    for (const auto& [mode, what] : {std::pair{"--background", "desktop's background"}, std::pair{"--overlay", "overlay"}}) {
        const ChildProcess program = session.Start({ORLUME_PATH, mode});
        EXPECT_EQ(program.WaitExit(EndingTime), 1) << mode;
        EXPECT_EQ(session.Said(), "orlume: GNOME Shell offers no layer shell: there the " + std::string(what) +
                                      " is shown by the shell's extension metaballs-desktop@metaballs, which is not enabled; "
                                      "enable it with: gnome-extensions enable metaballs-desktop@metaballs\n");
    }
}

// --idle on GNOME's Wayland: the overlay after each idle time, through the
// extension, and a key ends it while the program goes on watching. The
// overlay keeps the session idle, so that GNOME's own blank and lock,
// which count the same idle time, come on time over it.
TEST(GnomeIdle, ShowsTheOverlayAfterEachIdleTime)
{
    const HostingSession session;
    const GnomeWaylandSession& gnome = session.Gnome();
    const ChildProcess watching = session.Start({QUELLET_PATH, "--overlay", "--idle", "2"});
    const auto framed = OverlayFrame(TFrameKind::Fast);
    const auto idleFor = [&] {
        const std::string answer = gnome.Shell("gdbus call --session -d org.gnome.Mutter.IdleMonitor -o /org/gnome/Mutter/IdleMonitor/Core "
                                               "-m org.gnome.Mutter.IdleMonitor.GetIdletime");
        return std::chrono::milliseconds(std::stoll(answer.substr(answer.find(' ') + 1)));
    };
    for (int time = 0; time < 2; ++time) {
        WaitForAnimation(session, framed, watching);
        const auto shown = idleFor();
        EXPECT_GE(shown, 2s) << "the overlay showed before the idle time";
        EXPECT_TRUE(WaitUntil([&] { return idleFor() > shown + 500ms; }, PictureTime)) << "the overlay keeps the session from idling";
        ASSERT_TRUE(gnome.Key("a"));
        EXPECT_TRUE(WaitUntil([&] { return !framed(gnome.Grab()).empty(); }, PictureTime)) << "a key ends overlay " << time;
        EXPECT_TRUE(watching.Running()) << session.Said();
    }
    kill(watching.Pid(), SIGTERM);
    EXPECT_EQ(watching.WaitExit(EndingTime), 0) << session.Said();
    EXPECT_EQ(session.Said(), "");
}

} // namespace
