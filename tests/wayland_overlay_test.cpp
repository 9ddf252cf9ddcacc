// The viewers as an overlay under a Wayland compositor, over every window
// until the first input: Debian's sway, headless, with two outputs of
// different scales, a window of the fast viewer's under the overlay, input
// from wtype and from a virtual pointer of the tests' own, and swayidle and swaylock
// as a user of sway runs them.
#include "sway_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

// Over the window on both outputs, whole and moving; a key ends it with 0,
// and the window has the keyboard again.
TEST_P(WaylandOverlay, ShowsOverEveryWindowUntilAKeyAndGivesTheFocusBack)
{
    StartWindow();
    const ChildProcess overlay = Start({GetParam().path, "--overlay"});
    WaitForOverlay(GetParam(), overlay);
    RunCommand(InSession() + "wtype a");
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << Said();
    EXPECT_TRUE(WaitUntil([&] { return Focused() == "quellet\n"; }, PictureTime)) << "focused: " << Focused();
    WaitForOutput(Outputs[0], WindowShows, *window_);
    EXPECT_EQ(Said(), "");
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

// swayidle starts it once the session has been idle for its time, as the
// README's line does; a key ends it, and swayidle runs on.
TEST_F(WaylandOverlayInItsSession, ComesFromSwayidleWhenTheSessionIsIdle)
{
    StartWindow();
    const ChildProcess idle = Start({"swayidle", "-w", "timeout", "1", std::string(ORLUME_PATH) + " --overlay"});
    WaitForOverlay(Orlume, idle);
    RunCommand(InSession() + "wtype a");
    WaitForOutput(Outputs[0], WindowShows, idle);
    EXPECT_TRUE(WaitUntil([&] { return Running("orlume") == 0; }, EndingTime));
    EXPECT_TRUE(idle.Running());
}

// A screen locker started after it shows over the outputs and takes the
// keyboard; the overlay, which lost it, ends with 0.
TEST_F(WaylandOverlayInItsSession, GivesWayToAScreenLockerStartedAfterIt)
{
    // A keyboard for the seat, which the overlay takes: wtype's, as it waits.
    const ChildProcess keyboard = Start({"wtype", "-s", "60000"});
    const ChildProcess overlay = Start({ORLUME_PATH, "--overlay"});
    WaitForOverlay(Orlume, overlay);
    const ChildProcess lock = Start({"swaylock", "--color", "00ff00"});
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << Said();
    const auto green = [](const Shot& shot) {
        if (shot.pixels.empty()) return std::string("no picture of the output");
        const bool all = std::all_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p == 0x00FF00; });
        return all ? std::string() : std::string("the locker's colour does not show");
    };
    for (const OutputUnderTest& output : Outputs) WaitForOutput(output, green, lock);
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
