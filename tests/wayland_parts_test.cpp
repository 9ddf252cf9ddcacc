// The Wayland background's parts that read what /proc tells of the
// session's other processes, without a compositor.
#include "ProcFiles.h"

#include <gtest/gtest.h>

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

} // namespace
