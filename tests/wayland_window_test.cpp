// The smooth viewer's window under a Wayland compositor (Debian's sway,
// headless): animating while shown, resting while its workspace is hidden.
#include "viewers.h"
#include "wayland_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Processor time, in clock ticks, that the process takes over a while.
long TicksOver(const ChildProcess& program, std::chrono::milliseconds duration)
{
    const long before = program.ProcessorTicks();
    Pause(duration);
    return program.ProcessorTicks() - before;
}

TEST(WaylandWindow, RestsWhileItsWorkspaceIsHiddenAndGoesOnWhenShown)
{
    const SwaySession sway;
    std::vector<std::string> command = sway.Environment();
    command.insert(command.end(), {"env", "QT_QPA_PLATFORM=wayland", ORLUME_PATH});
    const ChildProcess program(command, -1, sway.RuntimeDir() + "/viewer.stderr");
    WaitUntil([&] { return sway.Message("-t get_tree").find("\"app_id\": \"orlume\"") != std::string::npos; }, PictureTime);
    // Space on START, pressed and let go as a keyboard does.
    sway.Message("'[app_id=\"orlume\"] focus'");
    std::string keys;
    for (const std::string& word : sway.Environment()) keys += word + " ";
    RunCommand(keys + "wtype -s 200 -P space -s 100 -p space -s 200");
    EXPECT_GT(TicksOver(program, 500ms), 10) << "the animation runs while the window is shown";
    sway.Message("workspace 3");
    EXPECT_TRUE(program.WaitUntilIdle(5s)) << "the window keeps drawing on a hidden workspace";
    sway.Message("workspace 1");
    EXPECT_GT(TicksOver(program, 500ms), 10) << "the animation goes on once the workspace is shown";
    EXPECT_TRUE(program.Running()) << FileText(sway.RuntimeDir() + "/viewer.stderr");
}

} // namespace
