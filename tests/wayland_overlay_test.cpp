// The viewers as an overlay under a Wayland compositor, over every window
// until the first input: Debian's sway, headless, with two outputs of
// different scales, a window of the fast viewer's under the overlay, input
// from wtype and from a virtual pointer of the tests' own, and swayidle and
// screen lockers as a user of sway runs them.
#include "sway_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class SwayOverlay : public SwayFixture {
protected:
    // The command line's start for a program of the session.
    std::string InSession() const
    {
        std::string line;
        for (const std::string& word : sway_.Environment()) line += word + " ";
        return line;
    }

    // The app_id of the window that has the keyboard's focus, or empty.
    std::string Focused() const
    {
        return RunCommand(InSession() + "swaymsg -t get_tree | jq -r '.. | select(.focused? == true) | .app_id // empty'");
    }

    // Starts an ordinary window, the fast viewer's, tiled over the first
    // output, and waits until it has the focus.
    void StartWindow()
    {
        std::vector<std::string> line = sway_.Environment();
        line.insert(line.end(), {"env", "QT_QPA_PLATFORM=wayland", QUELLET_PATH});
        window_.emplace(line, -1, sway_.RuntimeDir() + "/window.stderr");
        EXPECT_TRUE(WaitUntil([&] { return Focused() == "quellet\n"; }, PictureTime)) << Said();
    }

    // The session's programs of this name.
    int Running(const std::string& name) const
    {
        const auto processes = ProcessesWith("XDG_RUNTIME_DIR", sway_.RuntimeDir());
        return static_cast<int>(std::count_if(processes.begin(), processes.end(), [&](const auto& p) { return p.first == name; }));
    }

    std::optional<ChildProcess> window_;

    // Waits for the overlay's frames on every output, and then for a new one
    // on the first: it is alive and drawing.
    void WaitForOverlay(const TViewerUnderTest& viewer, const ChildProcess& overlay) const
    {
        for (const OutputUnderTest& output : Outputs) WaitForOutput(output, FrameCheck(viewer, output), overlay);
        const Shot shown = sway_.Grab(Outputs[0].name);
        const auto framed = FrameCheck(viewer, Outputs[0]);
        WaitForOutput(Outputs[0], [&](const Shot& shot) { return shot == shown ? std::string("no new frame") : framed(shot); }, overlay);
    }
};

// Where the overlay's black margins lie, the top-left corner of the first
// output, the window shows its own colour: no overlay there.
std::string WindowShows(const Shot& shot)
{
    if (shot.width < 16 || shot.height < 16) return "no picture of the output";
    const Shot corner = Crop(shot, 0, 0, 16, 16);
    const bool black = std::any_of(corner.pixels.begin(), corner.pixels.end(), [](std::uint32_t p) { return p == 0; });
    return black ? "the overlay still shows" : "";
}

class WaylandOverlay : public SwayOverlay, public ::testing::TestWithParam<TViewerUnderTest> {};

// Over the window and the desktop's background (the other viewer's) on both
// outputs, whole and moving; a key ends it with 0, the window has the
// keyboard again, and the background, which ran on beneath the overlay,
// goes on drawing where no window covers it.
TEST_P(WaylandOverlay, ShowsOverEveryWindowUntilAKeyAndGivesTheFocusBack)
{
    const TViewerUnderTest& other = GetParam().Fast() ? Orlume : Quellet;
    std::vector<std::string> line = sway_.Environment();
    line.insert(line.end(), {other.path, "--background"});
    const std::string backgroundSaid = sway_.RuntimeDir() + "/background.stderr";
    const ChildProcess background(line, -1, backgroundSaid);
    WaitForOutput(Outputs[1], FrameCheck(other, Outputs[1]), background);
    StartWindow();
    const ChildProcess overlay = Start({GetParam().path, "--overlay"});
    WaitForOverlay(GetParam(), overlay);
    EXPECT_TRUE(background.Running()) << FileText(backgroundSaid);
    RunCommand(InSession() + "wtype a");
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << Said();
    EXPECT_TRUE(WaitUntil([&] { return Focused() == "quellet\n"; }, PictureTime)) << "focused: " << Focused();
    WaitForOutput(Outputs[0], WindowShows, *window_);
    EXPECT_EQ(Said(), "");
    const auto framed = FrameCheck(other, Outputs[1]);
    const Shot shown = WaitForOutput(Outputs[1], framed, background);
    WaitForOutput(Outputs[1], [&](const Shot& shot) { return shot == shown ? std::string("no new frame") : framed(shot); }, background);
    EXPECT_EQ(FileText(backgroundSaid), "");
}

INSTANTIATE_TEST_SUITE_P(EachViewer, WaylandOverlay, ::testing::ValuesIn(Viewers),
                         [](const auto& info) { return std::string(info.param.name); });

// An input of the pointer, as the tests' virtual pointer gives it.
struct PointerInput {
    const char* name;
    const char* actions;
};

void PrintTo(const PointerInput& input, std::ostream* out) { *out << input.name; }

class WaylandOverlayInput : public SwayOverlay, public ::testing::TestWithParam<PointerInput> {};

// A jitter of the pointer, back and forth by a pixel or two, leaves the
// overlay drawing; the input ends it with 0.
TEST_P(WaylandOverlayInput, EndsTheOverlayWhereAJitterDoesNot)
{
    StartWindow();
    const ChildProcess overlay = Start({QUELLET_PATH, "--overlay"});
    WaitForOverlay(Quellet, overlay);
    const std::string pointer = InSession() + VIRTUAL_POINTER_PATH + " ";
    EXPECT_EQ(RunCommand(pointer + "move 1 0 move 1 1 move -2 1 move 0 -2 2>&1; echo $?"), "0\n");
    WaitForOverlay(Quellet, overlay);
    EXPECT_EQ(RunCommand(pointer + "move 1 0 " + GetParam().actions + " 2>&1; echo $?"), "0\n");
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << Said();
}

INSTANTIATE_TEST_SUITE_P(Inputs, WaylandOverlayInput,
                         ::testing::Values(PointerInput{"Motion", "move 10 0"}, PointerInput{"Button", "click"},
                                           PointerInput{"Wheel", "wheel"}),
                         [](const auto& info) { return std::string(info.param.name); });

class WaylandOverlayInItsSession : public SwayOverlay, public ::testing::Test {};

// The README's swayidle line: the line of its code blocks that begins with
// swayidle, without its comment.
std::string ReadmeSwayidleLine()
{
    std::istringstream readme(FileText(README_PATH));
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("swayidle ", 0) != 0) continue;
        const std::size_t comment = line.find(" #");
        line = line.substr(0, comment);
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
    return {};
}

// The README's swayidle line, run as it stands but for its timeouts (a
// second for the overlay's, five for the locker's): swayidle starts the
// overlay once the session is idle, and the locker at its later timeout,
// which locks over the overlay on every output; the overlay, which lost
// the keyboard, ends, and swayidle runs on.
TEST_F(WaylandOverlayInItsSession, ComesFromTheReadmesSwayidleLineAndGivesWayToItsLocker)
{
    std::string line = ReadmeSwayidleLine();
    ASSERT_NE(line.find("timeout 300 'orlume --overlay"), std::string::npos) << line;
    ASSERT_NE(line.find("timeout 600 'swaylock -f'"), std::string::npos) << line;
    line = std::regex_replace(std::regex_replace(line, std::regex("timeout 300 "), "timeout 1 "), std::regex("timeout 600 "), "timeout 5 ");
    const ChildProcess keyboard = Start({"wtype", "-s", "60000"});
    const char* path = std::getenv("PATH");
    const ChildProcess idle = Start({"PATH=" + std::filesystem::path(ORLUME_PATH).parent_path().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
                                     "sh", "-c", "exec " + line});
    WaitForOverlay(Orlume, idle);
    // swaylock's own colour, white, where no colour is given.
    const auto white = [](const Shot& shot) {
        if (shot.pixels.empty()) return std::string("no picture of the output");
        const bool all = std::all_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p == 0xFFFFFF; });
        return all ? std::string() : std::string("the locker does not show");
    };
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, white, idle);
    EXPECT_TRUE(WaitUntil([&] { return Running("orlume") == 0; }, EndingTime)) << Said();
    EXPECT_TRUE(idle.Running());
}

// A screen locker as a user may start one: Debian's swaylock by its name, a
// copy of it under another, or with the session named by its socket's path.
struct Locker {
    const char* name;
    enum class TStart { AsInstalled, RenamedCopy, SessionAsPath } start;
    // The overlay drawing as the locker starts, or stopped (SIGSTOP), as a
    // program that hangs is.
    enum class TOverlay { Running, Stopped } overlay;
};

void PrintTo(const Locker& locker, std::ostream* out) { *out << locker.name; }

class WaylandOverlayAndLockers : public SwayOverlay, public ::testing::TestWithParam<Locker> {
protected:
    // The locker's command, showing the colour, as the row starts it.
    std::vector<std::string> LockerCommand(Locker::TStart start) const
    {
        std::vector<std::string> line;
        std::string program = "swaylock";
        if (start == Locker::TStart::RenamedCopy) {
            program = sway_.RuntimeDir() + "/screenlock";
            std::filesystem::copy_file("/usr/bin/swaylock", program, std::filesystem::copy_options::overwrite_existing);
        }
        if (start == Locker::TStart::SessionAsPath)
            line = {"env", "WAYLAND_DISPLAY=" + sway_.RuntimeDir() + "/" + sway_.DisplayName()};
        line.insert(line.end(), {program, "--color", LockColourText});
        return line;
    }

    static constexpr std::uint32_t LockColour = 0x336699;
    static constexpr const char* LockColourText = "336699";
};

// The output shows the locker's colour, and nothing else.
std::string LockShows(const Shot& shot)
{
    if (shot.pixels.empty()) return "no picture of the output";
    const bool all = std::all_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p == 0x336699; });
    return all ? "" : "the locker's colour does not show";
}

// A locker started after the overlay, running or stopped, shows over every
// output at once, and has the keyboard: a key typed shows its indicator.
// The overlay, which lost the keyboard, ends with 0, once it runs again.
TEST_P(WaylandOverlayAndLockers, LockAtOnceOverTheOverlay)
{
    // A keyboard for the seat, which the overlay takes: wtype's, as it waits.
    const ChildProcess keyboard = Start({"wtype", "-s", "60000"});
    const ChildProcess overlay = Start({ORLUME_PATH, "--overlay"});
    WaitForOverlay(Orlume, overlay);
    if (GetParam().overlay == Locker::TOverlay::Stopped) kill(overlay.Pid(), SIGSTOP);
    const ChildProcess lock = Start(LockerCommand(GetParam().start));
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, LockShows, lock);
    RunCommand(InSession() + "wtype a");
    WaitForOutput(Outputs[0], [](const Shot& shot) { return LockShows(shot).empty() ? "no indicator of the key typed" : ""; }, lock);
    if (GetParam().overlay == Locker::TOverlay::Stopped) kill(overlay.Pid(), SIGCONT);
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << Said();
    EXPECT_TRUE(lock.Running());
}

INSTANTIATE_TEST_SUITE_P(
    Lockers, WaylandOverlayAndLockers,
    ::testing::Values(Locker{"Swaylock", Locker::TStart::AsInstalled, Locker::TOverlay::Running},
                      Locker{"RenamedCopy", Locker::TStart::RenamedCopy, Locker::TOverlay::Running},
                      Locker{"SessionAsPath", Locker::TStart::SessionAsPath, Locker::TOverlay::Running},
                      Locker{"SwaylockOverAStoppedOverlay", Locker::TStart::AsInstalled, Locker::TOverlay::Stopped},
                      Locker{"RenamedCopyOverAStoppedOverlay", Locker::TStart::RenamedCopy, Locker::TOverlay::Stopped},
                      Locker{"SessionAsPathOverAStoppedOverlay", Locker::TStart::SessionAsPath, Locker::TOverlay::Stopped}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a locker runs already, by any name, the overlay is refused with a
// message and status 1, and the lock stays as it was.
TEST_F(WaylandOverlayInItsSession, IsRefusedWhereALockerRuns)
{
    const ChildProcess keyboard = Start({"wtype", "-s", "60000"});
    const std::string copy = sway_.RuntimeDir() + "/screenlock";
    std::filesystem::copy_file("/usr/bin/swaylock", copy);
    const std::string where = " the Wayland session '" + sway_.DisplayName() + "'";
    const std::pair<std::string, std::string> lockers[] = {
        {"swaylock", "orlume: swaylock locks" + where + ": no overlay starts over a screen locker\nstatus 1\n"},
        {copy, "orlume: another program holds the keyboard over every window of" + where +
                   " (a screen locker): no overlay starts over a screen locker\nstatus 1\n"}};
    for (const auto& [locker, said] : lockers) {
        SCOPED_TRACE(locker);
        const ChildProcess lock = Start({locker, "--color", "336699"});
        for (const OutputUnderTest& output : Outputs) WaitForOutput(output, LockShows, lock);
        EXPECT_EQ(RunCommand("timeout 20 " + InSession() + ORLUME_PATH + " --overlay 2>&1; echo \"status $?\""), said);
        for (const OutputUnderTest& output : Outputs) WaitForOutput(output, LockShows, lock);
    }
}

// Where the pointer is over the background, sway draws its cursor there;
// over the overlay, none shows.
TEST_F(WaylandOverlayInItsSession, ShowsNoCursor)
{
    // The frame with the cursor drawn in, read while a pointer is in the
    // seat (sway shows none without one) at the middle of the first output.
    const auto cursorDrawn = [&](const TViewerUnderTest& viewer, const ChildProcess& program, const char* moves) {
        WaitForOverlay(viewer, program);
        const ChildProcess pointer = Start({VIRTUAL_POINTER_PATH, "move", moves, "0", "hold", "10000"});
        EXPECT_TRUE(WaitUntil([&] { return sway_.Message("-t get_inputs").find("\"type\": \"pointer\"") != std::string::npos; },
                              PictureTime));
        return FrameCheck(viewer, Outputs[0])(sway_.Grab(Outputs[0].name, SwaySession::TCursor::Drawn)) != "";
    };
    {
        const ChildProcess background = Start({QUELLET_PATH, "--background"});
        EXPECT_TRUE(cursorDrawn(Quellet, background, "500")) << "no cursor over the background: this cannot see one";
    }
    const ChildProcess overlay = Start({QUELLET_PATH, "--overlay"});
    EXPECT_FALSE(cursorDrawn(Quellet, overlay, "1"));
    EXPECT_TRUE(overlay.Running()) << Said();
}

// The stop command of the background ends it too, with 0.
TEST_F(WaylandOverlayInItsSession, EndsAtTheStopCommand)
{
    const ChildProcess overlay = Start({QUELLET_PATH, "--overlay", "--solid"});
    WaitForOverlay(Quellet, overlay);
    EXPECT_EQ(RunCommand(InSession() + ORLUME_PATH + " --stop-background 2>&1; echo \"status $?\""), "status 0\n");
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << Said();
}

} // namespace
