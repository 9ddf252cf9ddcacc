// The Wayland parts that need no compositor: what /proc tells of the
// session's other processes, and which socket a session's name means.
#include "ProcFiles.h"
#include "SessionName.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using namespace std::string_literals;

// A file that fails its read (a directory here; a process that has just
// ended, in the field) reads as empty: the stream library would throw, and
// that ended the program.
TEST(ProcFiles, ReadWhatTheyCanAndNothingWhereTheReadFails)
{
    EXPECT_EQ(ProcFiles::Text("/proc/self"), "");
    EXPECT_EQ(ProcFiles::Text("/proc/self/no-such-file"), "");
    EXPECT_EQ(ProcFiles::Text("/proc/self/comm"), std::string(program_invocation_short_name).substr(0, 15) + "\n");
}

TEST(ProcFiles, FindAVariableByItsWholeName)
{
    const std::string environment = "WAYLAND_DISPLAY_X=no\0WAYLAND_DISPLAY=wayland-1\0EMPTY=\0LAST=end"s;
    EXPECT_EQ(ProcFiles::VariableOf(environment, "WAYLAND_DISPLAY"), "wayland-1");
    EXPECT_EQ(ProcFiles::VariableOf(environment, "WAYLAND"), "");
    EXPECT_EQ(ProcFiles::VariableOf(environment, "EMPTY"), "");
    EXPECT_EQ(ProcFiles::VariableOf(environment, "LAST"), "end");
    EXPECT_EQ(ProcFiles::VariableOf("", "LAST"), "");
}

// As libwayland finds the socket: a path as it stands, a name in the
// runtime directory, the default name where none is given; and one socket
// however it is spelled, links resolved.
TEST(SessionSocket, IsTheSocketLibwaylandConnectsTo)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("session-socket-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "run");
    std::filesystem::create_directory_symlink(dir / "run", dir / "linked");
    const std::string run = (dir / "run").string();
    EXPECT_EQ(SessionSocket("wayland-1", run), run + "/wayland-1");
    EXPECT_EQ(SessionSocket("", run), run + "/wayland-0");
    EXPECT_EQ(SessionSocket(run + "/wayland-1", "/elsewhere"), run + "/wayland-1");
    EXPECT_EQ(SessionSocket(run + "/wayland-1", ""), run + "/wayland-1");
    EXPECT_EQ(SessionSocket("wayland-1", (dir / "linked").string() + "/"), run + "/wayland-1");
    EXPECT_EQ(SessionSocket((dir / "linked").string() + "//./wayland-1", ""), run + "/wayland-1");
    EXPECT_EQ(SessionSocket("wayland-1", ""), "");
    EXPECT_EQ(SessionSocket("wayland-1", "relative"), "");
    std::filesystem::remove_all(dir);
}

} // namespace
