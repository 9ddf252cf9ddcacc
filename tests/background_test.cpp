// The viewers as the desktop's background on X11: a window of the desktop's
// type below every other, with or without a compositing manager.
#include "saver_fixture.h"
#include "viewers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

enum class TCompositor { None, Xcompmgr };

struct BackgroundCase {
    const char* name;
    TViewerUnderTest viewer;
    TCompositor compositor;
};

void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.name; }

class Background : public ::testing::TestWithParam<BackgroundCase> {};

// Starts the compositing manager the case asks for, and waits until it holds the screen.
void StartCompositor(const XSession& x, TCompositor kind, std::optional<ChildProcess>& compositor)
{
    if (kind == TCompositor::None) return;
    compositor.emplace(std::vector<std::string>{"xcompmgr"}, -1, x.RuntimeDir() + "/compositor.stderr");
    EXPECT_TRUE(WaitUntil([&] { return ScreenIsComposited(x.Connection()) || !compositor->Running(); }, PictureTime));
    EXPECT_TRUE(ScreenIsComposited(x.Connection())) << "xcompmgr holds the screen: " << FileText(x.RuntimeDir() + "/compositor.stderr");
}

// Started after an ordinary window, the background goes below it: the
// window stays whole while the frames go on around it.
TEST_P(Background, DrawsBelowEveryWindowAndEndsOnTerm)
{
    constexpr int ScreenWidth = 1024;
    constexpr int ScreenHeight = 768;
    const BackgroundCase& c = GetParam();
    XSession x;
    std::optional<ChildProcess> compositor;
    StartCompositor(x, c.compositor, compositor);
    ASSERT_EQ(ScreenIsComposited(x.Connection()), c.compositor == TCompositor::Xcompmgr) << "xcompmgr holds the screen";
    // A white window over the middle of the screen, where the frame lies.
    const Area cover{400, 300, 240, 160};
    const unsigned long window = CreatePlainWindow(x.Connection(), cover.width, cover.height);
    MoveWindow(x.Connection(), window, cover.left, cover.top);

    const ChildProcess program({c.viewer.path, "--background"}, -1, SaidFile(x));
    const unsigned long root = ScreenRoot(x.Connection());
    const TPlacement placement = PlacementIn(c.viewer.kind, ScreenWidth, ScreenHeight);
    // The white window whole, and the frame in blocks in the rows above it.
    const auto wrong = [&](const Shot& shot) -> std::string {
        const Shot covered = Crop(shot, cover.left, cover.top, cover.width, cover.height);
        if (std::any_of(covered.pixels.begin(), covered.pixels.end(), [](std::uint32_t p) { return p != 0xFFFFFFu; }))
            return "the white window was drawn over";
        return WhatIsWrongWithFrame(Crop(shot, 0, 0, ScreenWidth, cover.top), c.viewer.kind, placement);
    };
    const Shot first = WaitForPicture(x, root, {0, 0, ScreenWidth, ScreenHeight}, wrong, program);
    // Frames go on, and the window stays whole in every one read.
    const auto deadline = std::chrono::steady_clock::now() + PictureTime;
    int changes = 0;
    Shot last = first;
    while (changes < 3 && std::chrono::steady_clock::now() < deadline) {
        Pause(20ms);
        const Shot now = Grab(x.Connection(), root, 0, 0, ScreenWidth, ScreenHeight);
        ASSERT_EQ(wrong(now), "");
        if (now != last) ++changes;
        last = now;
    }
    EXPECT_EQ(changes, 3) << "the background animates";
    // Its window, its frames and its events on one connection.
    EXPECT_EQ(ConnectionsOfProcess(x.Connection(), program.Pid()), 1);
    // Of the desktop's type, which compositing managers and desktops read.
    const unsigned long background = FindWindow("Metaballs");
    ASSERT_NE(background, 0u);
    EXPECT_NE(RunCommand("xprop -id " + std::to_string(background) + " _NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DESKTOP"),
              std::string::npos);
    kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.WaitExit(EndingTime), 0) << SaidIn(x);
    EXPECT_EQ(SaidIn(x), "");
}

// On two monitors (RandR's halves of the screen), a window over one half
// stops that half's animation while the other goes on; with both covered
// the program rests, even the smooth viewer with no pause between frames;
// once a half shows again, its window hidden (as a minimised one is) or
// gone, it animates again at once.
TEST_P(Background, RestsWhereWindowsCoverItWhole)
{
    const BackgroundCase& c = GetParam();
    XSession x;
    std::optional<ChildProcess> compositor;
    StartCompositor(x, c.compositor, compositor);
    ASSERT_EQ(ScreenIsComposited(x.Connection()), c.compositor == TCompositor::Xcompmgr) << "xcompmgr holds the screen";
    RunCommand("xrandr --setmonitor LEFT 512/1x768/1+0+0 screen && xrandr --setmonitor RIGHT 512/1x768/1+512+0 none");
    constexpr Area Left{0, 0, 512, 768};
    constexpr Area Right{512, 0, 512, 768};
    const unsigned long root = ScreenRoot(x.Connection());
    std::vector<std::string> command{c.viewer.path, "--background"};
    if (!c.viewer.Fast()) command.insert(command.end(), {"--delay", "0"});
    const ChildProcess program(command, -1, SaidFile(x));
    const TPlacement placement = PlacementIn(c.viewer.kind, Left.width, Left.height);
    const auto framed = [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, c.viewer.kind, placement); };
    const auto animates = [&](const Area& half) { WaitForAnimation(x, root, half, framed, program); };
    animates(Left);
    animates(Right);

    const unsigned long overRight = CreatePlainWindow(x.Connection(), Right.width, Right.height);
    MoveWindow(x.Connection(), overRight, Right.left, Right.top);
    animates(Left);
    const unsigned long overLeft = CreatePlainWindow(x.Connection(), Left.width, Left.height);
    EXPECT_TRUE(program.WaitUntilIdle(5s)) << "the program keeps drawing where nothing shows it";
    UnmapWindow(x.Connection(), overRight);
    animates(Right);
    DestroyWindow(x.Connection(), overLeft);
    animates(Left);
    EXPECT_EQ(SaidIn(x), "");
}

INSTANTIATE_TEST_SUITE_P(EachViewerEachDesktop, Background,
                         ::testing::Values(BackgroundCase{"orlume", Orlume, TCompositor::None},
                                           BackgroundCase{"quellet", Quellet, TCompositor::None},
                                           BackgroundCase{"orlumeComposited", Orlume, TCompositor::Xcompmgr},
                                           BackgroundCase{"quelletComposited", Quellet, TCompositor::Xcompmgr}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the background's window tells window managers and compositing
// managers, as xprop reads it: its name, class, type and wish to be
// composited always; where GNOME Shell's mutter names itself, in whose
// hands the window is, no focus, below every window, on every workspace
// and in no taskbar or pager too. openbox stands in for mutter there,
// keeping the states it honours. The name a window manager's leftover
// check window gives, which names itself no longer, counts for none.
struct WindowManagerHintsCase {
    const char* name;
    TCheckWindow check;
    // Override-redirect, as xwininfo says it: kept from the window manager.
    const char* overrideRedirect;
    // What xprop says of WM_HINTS, _NET_WM_STATE and _NET_WM_DESKTOP, each found in it.
    std::vector<std::string> managerReads;
};

void PrintTo(const WindowManagerHintsCase& c, std::ostream* out) { *out << c.name; }

class BackgroundHints : public ::testing::TestWithParam<WindowManagerHintsCase> {};

TEST_P(BackgroundHints, AreThoseItsWindowManagerReads)
{
    const WindowManagerHintsCase& c = GetParam();
    XSession x;
    NameWindowManager(x.Connection(), "GNOME Shell", c.check);
    const ChildProcess program({ORLUME_PATH, "--background"}, -1, SaidFile(x));
    const unsigned long background = FindWindow("Metaballs");
    ASSERT_NE(background, 0u) << SaidIn(x);
    const std::string id = std::to_string(background);
    EXPECT_EQ(RunCommand("xprop -id " + id + " WM_NAME _NET_WM_NAME WM_CLASS _NET_WM_WINDOW_TYPE _NET_WM_BYPASS_COMPOSITOR"),
              "WM_NAME(STRING) = \"Metaballs\"\n_NET_WM_NAME(UTF8_STRING) = \"Metaballs\"\n"
              "WM_CLASS(STRING) = \"orlume\", \"orlume\"\n_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DESKTOP\n"
              "_NET_WM_BYPASS_COMPOSITOR(CARDINAL) = 2\n");
    const std::string managerHints = RunCommand("xprop -id " + id + " WM_HINTS _NET_WM_STATE _NET_WM_DESKTOP");
    for (const std::string& read : c.managerReads) EXPECT_NE(managerHints.find(read), std::string::npos) << read << " in " << managerHints;
    EXPECT_NE(RunCommand("xwininfo -id " + id).find(std::string("Override Redirect State: ") + c.overrideRedirect), std::string::npos);
    kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.WaitExit(EndingTime), 0) << SaidIn(x);
}

INSTANTIATE_TEST_SUITE_P(
    UnderGnomeShellOrNot, BackgroundHints,
    ::testing::Values(WindowManagerHintsCase{"GnomeShell",
                                             TCheckWindow::NamesItself,
                                             "no",
                                             {"WM_HINTS(WM_HINTS):\n\t\tClient accepts input or input focus: False\n",
                                              "_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                              "_NET_WM_DESKTOP(CARDINAL) = 4294967295\n"}},
                      WindowManagerHintsCase{"LeftoverGnomeShellCheck",
                                             TCheckWindow::Stale,
                                             "yes",
                                             {"WM_HINTS:  not found.", "_NET_WM_STATE:  not found.", "_NET_WM_DESKTOP:  not found."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Clicks on the background reach what lies below it, the root window: a
// left click gives it no focus, and a right click opens openbox's own menu
// of the desktop, as it does without the background.
TEST(BackgroundUnderAWindowManager, LeavesTheDesktopsClicksToTheWindowManager)
{
    XSession x;
    const unsigned long root = ScreenRoot(x.Connection());
    for (const TViewerUnderTest& viewer : Viewers) {
        const ChildProcess program({viewer.path, "--background"}, -1, SaidFile(x));
        const TPlacement placement = PlacementIn(viewer.kind, 1024, 768);
        WaitForPicture(x, root, {0, 0, 1024, 768}, [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, placement); },
                       program);
        const unsigned long background = FindWindow("Metaballs");
        ASSERT_NE(background, 0u);
        RunCommand("xdotool mousemove 20 20 click 1");
        EXPECT_NE(RunCommand("xdotool getwindowfocus"), std::to_string(background).append("\n")) << "the background took the focus";
        const int before = ShownTopLevelWindows(x.Connection());
        RunCommand("xdotool click 3");
        EXPECT_TRUE(WaitUntil([&] { return ShownTopLevelWindows(x.Connection()) > before; }, PictureTime)) << "openbox's desktop menu opens";
        RunCommand("xdotool key Escape");
        kill(program.Pid(), SIGTERM);
        EXPECT_EQ(program.WaitExit(EndingTime), 0) << SaidIn(x);
    }
}

// The background stays below every window: one put beneath it by another
// program, and every one of the window manager's workspaces, where it goes
// on animating.
TEST(BackgroundUnderAWindowManager, StaysBelowAWindowLoweredBeneathItAndOnEveryWorkspace)
{
    XSession x;
    const unsigned long root = ScreenRoot(x.Connection());
    const ChildProcess program({ORLUME_PATH, "--background"}, -1, SaidFile(x));
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, 1024, 768);
    const auto framed = [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, placement); };
    WaitForPicture(x, root, {0, 0, 1024, 768}, framed, program);
    const Area cover{400, 300, 240, 160};
    const unsigned long window = CreatePlainWindow(x.Connection(), cover.width, cover.height);
    MoveWindow(x.Connection(), window, cover.left, cover.top);
    LowerWindow(x.Connection(), window);
    const auto white = [](const Shot& shot) {
        return std::all_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p == 0xFFFFFFu; })
                   ? std::string()
                   : std::string("the window lowered beneath the background is drawn over");
    };
    WaitForPicture(x, root, cover, white, program);
    // On the next workspace the frames go on.
    RunCommand("xdotool set_desktop 1");
    WaitForAnimation(x, root, {0, 0, 1024, 300}, framed, program);
    EXPECT_EQ(RunCommand("xdotool get_desktop"), "1\n");
}

// One background at a time on a screen: a second start takes over from the
// first, which ends (status 0), whichever viewer each is; the stop command
// ends the one that runs, and says so when none does.
TEST(BackgroundUnderAWindowManager, TakesOverFromTheOneThatRunsAndStopsOnRequest)
{
    XSession x;
    const unsigned long root = ScreenRoot(x.Connection());
    const std::string display = std::getenv("DISPLAY");
    const auto showing = [&](const TViewerUnderTest& viewer) {
        const TPlacement placement = PlacementIn(viewer.kind, 1024, 768);
        return [=](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, placement); };
    };
    const ChildProcess first({ORLUME_PATH, "--background"}, -1, x.RuntimeDir() + "/first.stderr");
    WaitForPicture(x, root, {0, 0, 1024, 768}, showing(Orlume), first);
    const ChildProcess second({QUELLET_PATH, "--background"}, -1, SaidFile(x));
    EXPECT_EQ(first.WaitExit(EndingTime), 0) << FileText(x.RuntimeDir() + "/first.stderr");
    WaitForPicture(x, root, {0, 0, 1024, 768}, showing(Quellet), second);
    EXPECT_EQ(RunCommand(std::string(ORLUME_PATH) + " --stop-background 2>&1; echo \"status $?\""), "status 0\n");
    EXPECT_EQ(second.WaitExit(EndingTime), 0) << SaidIn(x);
    EXPECT_EQ(RunCommand("xdotool search --name '^Metaballs$'"), "") << "no background window stays";
    EXPECT_EQ(RunCommand(std::string(QUELLET_PATH) + " --stop-background 2>&1; echo \"status $?\""),
              std::string("quellet: no desktop background or overlay runs on display '").append(display).append("'\nstatus 1\n"));
}

// The claims of a screen, the background's and the overlay's, as starts
// that race or meet a holder that cannot end put them to the test.
struct ClaimCase {
    const char* name;
    const char* option;
    const char* said;  // what the claim is called in messages
};

void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }

class X11Claim : public ::testing::TestWithParam<ClaimCase> {
protected:
    std::vector<std::string> Start(const TViewerUnderTest& viewer) const { return {viewer.path, GetParam().option}; }
    XSession x_;
};

// Ten started at once (a doubled autostart line, a session manager and a
// window manager's start file both starting one): exactly one stays, the
// others end with 0, saying another took over, and one stop ends it.
TEST_P(X11Claim, TenStartedAtOnceLeaveOneThatOneStopEnds)
{
    std::vector<std::unique_ptr<ChildProcess>> started;
    for (int each = 0; each < 10; ++each)
        started.push_back(std::make_unique<ChildProcess>(Start(each % 2 == 0 ? Orlume : Quellet), -1,
                                                         x_.RuntimeDir() + "/" + std::to_string(each) + ".stderr"));
    const auto running = [&] {
        return std::count_if(started.begin(), started.end(), [](const auto& program) { return program->Running(); });
    };
    EXPECT_TRUE(WaitUntil([&] { return running() == 1; }, PictureTime)) << running() << " running";
    // The one left draws on: it is no loser that has yet to see it lost.
    const auto left = std::find_if(started.begin(), started.end(), [](const auto& program) { return program->Running(); });
    ASSERT_NE(left, started.end());
    EXPECT_FALSE((*left)->WaitExit(1s).has_value());
    for (std::size_t each = 0; each < started.size(); ++each) {
        if (started[each] == *left) continue;
        EXPECT_EQ(started[each]->WaitExit(EndingTime), 0);
        const std::string said = FileText(x_.RuntimeDir() + "/" + std::to_string(each) + ".stderr");
        EXPECT_TRUE(said.empty() || said.find("another " + std::string(GetParam().said) + " started at the same moment took over") !=
                                        std::string::npos)
            << said;
    }
    EXPECT_EQ(RunCommand(std::string(ORLUME_PATH) + " --stop-background 2>&1; echo \"status $?\""), "status 0\n");
    EXPECT_EQ((*left)->WaitExit(EndingTime), 0);
    EXPECT_EQ(RunCommand("xdotool search --name '^Metaballs$'"), "") << "no window stays";
}

// One that runs but cannot end (stopped, or hung) is not left to run
// beside a new one: the new one is refused with 1, saying so, and the
// stopped one ends once it runs on, for it lost its claim.
TEST_P(X11Claim, OneThatDoesNotEndRefusesTheNext)
{
    const ChildProcess first(Start(Quellet), -1, x_.RuntimeDir() + "/first.stderr");
    EXPECT_TRUE(WaitUntil([&] { return RunCommand("xdotool search --name '^Metaballs$'") != ""; }, PictureTime));
    kill(first.Pid(), SIGSTOP);
    const std::string display = std::getenv("DISPLAY");
    EXPECT_EQ(RunCommand(std::string("timeout 20 ") + ORLUME_PATH + " " + GetParam().option + " 2>&1; echo \"status $?\""),
              "orlume: the " + std::string(GetParam().said) + " that runs on display '" + display +
                  "' was told to end, and has not\nstatus 1\n");
    kill(first.Pid(), SIGCONT);
    EXPECT_EQ(first.WaitExit(EndingTime), 0) << FileText(x_.RuntimeDir() + "/first.stderr");
}

// A window that fights for the place the background (the bottom) or the
// overlay (the top) keeps, as soon as either runs: they put themselves back
// at a pace of their own, a few times a second, not in a war of thousands.
TEST_P(X11Claim, KeepsItsPlaceAtASmallCostAgainstAWindowThatFightsForIt)
{
    const ChildProcess program(Start(Quellet), -1, SaidFile(x_));
    EXPECT_TRUE(WaitUntil([&] { return RunCommand("xdotool search --name '^Metaballs$'") != ""; }, PictureTime));
    const TPlace contested = std::string(GetParam().option) == "--overlay" ? TPlace::Top : TPlace::Bottom;
    const int fought = FightForPlace(contested, 2s);
    // At least once a second each way, and far from once a round trip.
    EXPECT_GE(fought, 2) << "the program did not put itself back";
    EXPECT_LE(fought, 60);
    EXPECT_TRUE(program.Running()) << SaidIn(x_);
}

// A window over the whole screen shaped to a small square covers only that
// square: the background goes on drawing around it, and the overlay does
// not take it for a locker's, over it, and goes on too.
TEST_P(X11Claim, TakesAShapedWindowForWhatItsShapeCovers)
{
    const ChildProcess program(Start(Quellet), -1, SaidFile(x_));
    EXPECT_TRUE(WaitUntil([&] { return RunCommand("xdotool search --name '^Metaballs$'") != ""; }, PictureTime));
    CreateShapedWindow(x_.Connection(), 1024, 768, {0, 0, 50, 50});
    const unsigned long root = ScreenRoot(x_.Connection());
    const TPlacement placement = PlacementIn(TFrameKind::Fast, 1024, 768);
    const Area frame{placement.left, placement.top, 80 * placement.scale, 60 * placement.scale};
    WaitForAnimation(x_, root, frame, [](const Shot&) { return std::string(); }, program);
    EXPECT_EQ(SaidIn(x_), "");
}

// Drawing as fast as it can (--delay 0, the fast end of XScreenSaver's
// slider), it still hears a later start taking over, and the stop command.
TEST_P(X11Claim, HearsTheNextAndTheStopAtFullSpeed)
{
    const auto fullSpeed = [&] { return std::vector<std::string>{ORLUME_PATH, GetParam().option, "--delay", "0"}; };
    const ChildProcess first(fullSpeed(), -1, x_.RuntimeDir() + "/first.stderr");
    EXPECT_TRUE(WaitUntil([&] { return RunCommand("xdotool search --name '^Metaballs$'") != ""; }, PictureTime));
    const ChildProcess second(fullSpeed(), -1, SaidFile(x_));
    EXPECT_EQ(first.WaitExit(EndingTime), 0) << FileText(x_.RuntimeDir() + "/first.stderr");
    EXPECT_TRUE(second.Running()) << SaidIn(x_);
    EXPECT_EQ(RunCommand(std::string(ORLUME_PATH) + " --stop-background 2>&1; echo \"status $?\""), "status 0\n");
    EXPECT_EQ(second.WaitExit(EndingTime), 0) << SaidIn(x_);
}

INSTANTIATE_TEST_SUITE_P(BackgroundAndOverlay, X11Claim,
                         ::testing::Values(ClaimCase{"Background", "--background", "desktop background"},
                                           ClaimCase{"Overlay", "--overlay", "overlay"}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the screen changes its size (RandR), the background fits it again:
// its frame centred on the smaller screen, then on the larger one.
TEST(BackgroundUnderAWindowManager, FitsTheScreenWhenItsSizeChanges)
{
    XSession x;
    RunCommand("xrandr --newmode 800x600 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync && xrandr --addmode screen 800x600");
    const unsigned long root = ScreenRoot(x.Connection());
    const ChildProcess program({QUELLET_PATH, "--background"}, -1, SaidFile(x));
    for (const Area& screen : {Area{0, 0, 1024, 768}, Area{0, 0, 800, 600}, Area{0, 0, 1024, 768}}) {
        RunCommand("xrandr --output screen --mode " + std::to_string(screen.width) + "x" + std::to_string(screen.height));
        const TPlacement placement = PlacementIn(TFrameKind::Fast, screen.width, screen.height);
        WaitForPicture(x, root, screen, [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Fast, placement); },
                       program);
    }
}

// On a screen of two monitors, one animation on each, centred on it.
TEST(BackgroundOnTwoMonitors, DrawsAnAnimationCentredOnEach)
{
    constexpr Area Left{0, 0, 1280, 1024};
    constexpr Area Right{1280, 0, 1024, 768};
    XSession x({{Left.width, Left.height}, {Right.width, Right.height}});
    const unsigned long root = ScreenRoot(x.Connection());
    for (const TViewerUnderTest& viewer : Viewers) {
        const ChildProcess program({viewer.path, "--background"}, -1, SaidFile(x));
        for (const Area& monitor : {Left, Right}) {
            const TPlacement placement = PlacementIn(viewer.kind, monitor.width, monitor.height);
            WaitForPicture(x, root, monitor, [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, placement); },
                           program);
        }
        kill(program.Pid(), SIGTERM);
        EXPECT_EQ(program.WaitExit(EndingTime), 0) << SaidIn(x);
    }
}

// A display name that names a screen of the server draws on that screen,
// the background and the screensaver program's root window alike; one that
// names a screen the server does not have is refused. A background on one
// screen takes nothing from one on another.
TEST(BackgroundOnAScreenOfSeveral, DrawsOnTheScreenTheDisplayNameNames)
{
    constexpr Area Second{0, 0, 800, 600};
    XSession x(24, {"-screen", "1", "800x600x24"});
    const std::string display = std::getenv("DISPLAY");
    const unsigned long root = ScreenRoot(x.Connection(), 1);
    for (const TViewerUnderTest& viewer : Viewers) {
        const std::vector<std::vector<std::string>> commands{{viewer.path, "--background", "-display", display + ".1"},
                                                             {"env", "DISPLAY=" + display + ".1", viewer.saverPath, "--root"}};
        for (const std::vector<std::string>& command : commands) {
            const ChildProcess program(command, -1, SaidFile(x));
            const TPlacement placement = PlacementIn(viewer.kind, Second.width, Second.height);
            WaitForPicture(x, root, Second, [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, placement); },
                           program);
            kill(program.Pid(), SIGTERM);
            EXPECT_EQ(program.WaitExit(EndingTime), 0) << SaidIn(x);
            // Black again for the next.
            RunCommand("xsetroot -display " + display + ".1 -solid black");
        }
        // A background on each screen: the one started later takes nothing from the other.
        {
            const ChildProcess onSecond({viewer.path, "--background", "-display", display + ".1"}, -1, SaidFile(x));
            const TPlacement placement = PlacementIn(viewer.kind, Second.width, Second.height);
            const auto wrong = [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, placement); };
            WaitForPicture(x, root, Second, wrong, onSecond);
            const ChildProcess onFirst({viewer.path, "--background"}, -1, SaidFile(x));
            const TPlacement firstPlacement = PlacementIn(viewer.kind, 1024, 768);
            WaitForPicture(x, ScreenRoot(x.Connection()), {0, 0, 1024, 768},
                           [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, firstPlacement); }, onFirst);
            WaitForAnimation(x, root, Second, wrong, onSecond);
            for (const ChildProcess* program : {&onSecond, &onFirst}) {
                kill(program->Pid(), SIGTERM);
                EXPECT_EQ(program->WaitExit(EndingTime), 0) << SaidIn(x);
            }
            RunCommand("xsetroot -display " + display + ".1 -solid black");
        }
        for (const std::string& option : {std::string("--background"), std::string("--root")}) {
            const std::string said = RunCommand("DISPLAY=" + display + ".5 timeout 10 " + viewer.path + " " + option + " 2>&1; echo \"status $?\"");
            EXPECT_EQ(said, std::string(viewer.name).append(": display '").append(display).append(".5' has no screen 5\nstatus 1\n"));
        }
    }
}

// On a server whose Xinerama tells of its two screens while RandR's
// monitors, as set, split the first in halves, with a projector showing the
// top-left of the first half and a monitor for the second screen: RandR's
// are the monitors. Each half shows an animation of its own blobs, and the
// projector's pixels are the first half's, drawn once.
TEST(BackgroundOnRandrMonitors, DrawsOneAnimationWhereMonitorsShowTheSamePixels)
{
    constexpr Area Left{0, 0, 512, 768};
    constexpr Area Right{512, 0, 512, 768};
    XSession x({{1024, 768}, {1024, 768}});
    RunCommand("xrandr --setmonitor LEFT 512/1x768/1+0+0 default && xrandr --setmonitor RIGHT 512/1x768/1+512+0 none && "
               "xrandr --setmonitor PROJECTOR 400/1x300/1+0+0 none && xrandr --setmonitor SECOND 1024/1x768/1+1024+0 none");
    ASSERT_NE(RunCommand("xrandr --listmonitors").find("Monitors: 4"), std::string::npos);
    const unsigned long root = ScreenRoot(x.Connection());
    for (const TViewerUnderTest& viewer : Viewers) {
        const ChildProcess program({viewer.path, "--background"}, -1, SaidFile(x));
        const TPlacement placement = PlacementIn(viewer.kind, Left.width, Left.height);
        const auto wrong = [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, viewer.kind, placement); };
        WaitForPicture(x, root, Left, wrong, program);
        WaitForPicture(x, root, Right, wrong, program);
        // Read at once, the two halves hold frames of the same size at the same place: they differ in their blobs.
        const Shot screen = Grab(x.Connection(), root, 0, 0, Left.width + Right.width, Left.height);
        const Shot left = Crop(screen, Left.left, Left.top, Left.width, Left.height);
        const Shot right = Crop(screen, Right.left, Right.top, Right.width, Right.height);
        EXPECT_EQ(wrong(left), "");
        EXPECT_EQ(wrong(right), "");
        EXPECT_NE(left, right) << "each monitor has blobs of its own";
        kill(program.Pid(), SIGTERM);
        EXPECT_EQ(program.WaitExit(EndingTime), 0) << SaidIn(x);
    }
}

} // namespace
