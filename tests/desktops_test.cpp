// The desktop's background in the desktops Debian ships, each run from its
// own parts in a private X server: its window manager and the file manager
// that draws its desktop (icons, wallpaper, menus), on a session bus of
// their own, with a fresh home.
#include "saver_fixture.h"
#include "session_bus.h"
#include "viewers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct DesktopCase {
    const char* name;
    // Its row in the README's table of desktops.
    const char* readmeRow;
    std::vector<std::string> windowManager;
    // The file manager's command that draws the desktop, and its class in lower case.
    std::string desktop;
    const char* program;
    // The one command or setting that lets the background show; none where
    // the desktop has none, and the message says so instead.
    std::string letItShow;
    const char* noWay = "";
    // Whether its desktop opens a menu on a right-click here: pcmanfm-qt's
    // opens none in a headless server, with or without the background.
    bool opensMenu = true;
};

void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

// The first command in backticks in the last column of the README's row for the desktop.
std::string ReadmesWayToShow(const std::string& desktop)
{
    std::istringstream readme(FileText(README_PATH));
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| " + desktop + " |", 0) != 0) continue;
        const std::size_t lastColumn = line.rfind(" | ");
        const std::size_t open = line.find('`', lastColumn);
        const std::size_t close = open == std::string::npos ? open : line.find('`', open + 1);
        return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
    }
    return {};
}

class Desktop : public ::testing::TestWithParam<DesktopCase> {};

// The desktop's own window hides the background: the screen shows exactly
// what it showed without it, the desktop's menu opens on a right-click, and
// the background rests, having said once which program hides it and what
// lets it show. Where there is a way, once it is taken the background shows
// and animates.
TEST_P(Desktop, KeepsTheDesktopWholeAndSaysWhatLetsTheBackgroundShow)
{
    const DesktopCase& c = GetParam();
    EXPECT_EQ(ReadmesWayToShow(c.readmeRow), c.letItShow) << "the README's way to let the background show";
    const SessionBus bus;
    XSession x(XSession::TWindowManager{bus.Command(c.windowManager)});
    const unsigned long root = ScreenRoot(x.Connection());
    const ChildProcess desktop(bus.Command({"sh", "-c", "exec " + c.desktop}), -1, x.RuntimeDir() + "/desktop.log");
    const auto screen = [&] { return Grab(x.Connection(), root, 0, 0, 1024, 768); };
    // The desktop is drawn once its window shows and its picture holds still.
    const auto deadline = std::chrono::steady_clock::now() + 3 * PictureTime;
    while (RunCommand("xdotool search --onlyvisible --class '^" + std::string(c.program) + "$'").empty() &&
           std::chrono::steady_clock::now() < deadline)
        Pause(50ms);
    Shot before = screen();
    for (Shot now = {}; now != before && std::chrono::steady_clock::now() < deadline; before = now) {
        Pause(500ms);
        now = screen();
    }
    ASSERT_TRUE(desktop.Running()) << FileText(x.RuntimeDir() + "/desktop.log");

    const ChildProcess program({ORLUME_PATH, "--background", "--delay", "0"}, -1, SaidFile(x));
    const std::string said = std::string("orlume: the desktop of ") + c.program + " covers the background, which rests while it does; " +
                             (c.letItShow.empty() ? std::string(c.noWay) : "'" + c.letItShow + "' lets it show") + "\n";
    while (SaidIn(x) != said && program.Running() && std::chrono::steady_clock::now() < deadline) Pause(20ms);
    EXPECT_EQ(SaidIn(x), said);
    EXPECT_TRUE(program.WaitUntilIdle(5s)) << "the background draws where nothing shows it";
    EXPECT_TRUE(screen() == before) << "the desktop looks as it did without the background";

    if (c.opensMenu) {
        const int shown = ShownTopLevelWindows(x.Connection());
        RunCommand("xdotool mousemove 600 400 click 3");
        while (ShownTopLevelWindows(x.Connection()) == shown && std::chrono::steady_clock::now() < deadline) Pause(20ms);
        EXPECT_GT(ShownTopLevelWindows(x.Connection()), shown) << "the desktop's menu opens";
        RunCommand("xdotool key Escape");
    }

    if (c.letItShow.empty()) return;
    RunCommand(bus.Shell(c.letItShow) + " >/dev/null 2>&1");
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, 1024, 768);
    const auto framed = [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, placement); };
    WaitForAnimation(x, root, {0, 0, 1024, 768}, framed, program);
    kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.WaitExit(EndingTime), 0);
    EXPECT_EQ(SaidIn(x), said) << "said once";
}

INSTANTIATE_TEST_SUITE_P(
    DebiansDesktops, Desktop,
    ::testing::Values(DesktopCase{"MateWithCaja", "MATE", {"marco"}, "env XDG_CURRENT_DESKTOP=MATE caja --no-default-window --force-desktop",
                                  "caja", "gsettings set org.mate.background show-desktop-icons false"},
                      DesktopCase{"XfceWithXfdesktop", "Xfce", {"xfwm4"}, "env XDG_CURRENT_DESKTOP=XFCE xfdesktop", "xfdesktop",
                                  "xfdesktop --quit"},
                      DesktopCase{"LxdeWithPcmanfm", "LXDE", {"openbox"}, "env XDG_CURRENT_DESKTOP=LXDE pcmanfm --desktop", "pcmanfm",
                                  "pcmanfm --desktop-off"},
                      DesktopCase{"LxqtWithPcmanfmQt", "LXQt", {"openbox"}, "env XDG_CURRENT_DESKTOP=LXQt pcmanfm-qt --desktop", "pcmanfm-qt",
                                  "pcmanfm-qt --desktop-off", "", false},
                      // The services Plasma's programs start on the bus need the display, which
                      // Plasma's own start passes on to the bus as this does.
                      DesktopCase{"PlasmaWithKwin", "KDE Plasma", {"sh", "-c", "dbus-update-activation-environment DISPLAY && exec kwin_x11"}, "plasmashell", "plasmashell", "",
                                  "Plasma's desktop offers no way to show another program's background"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
