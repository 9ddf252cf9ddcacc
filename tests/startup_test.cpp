// Starting the viewers: where no display can be had, and their command lines.
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <tuple>

using namespace std::chrono_literals;

namespace {

// A viewer started where no display can be opened.
struct StartupCase {
    // Follows the viewer's name in the test's name, so it holds letters and digits only, and no
    // two cases may share one.
    const char* name;
    // Words of the form NAME=value for env. They come after the settings each case shares, so a
    // case can override one of those.
    std::vector<std::string> environment;
    // Words the first line must hold, when the case has a cause of its own.
    const char* cause = "";
};

// googletest finds this by the type of its argument and prints the name in its messages instead of
// the raw bytes.
void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.name; }

class StartupFailure : public ::testing::TestWithParam<std::tuple<TViewerUnderTest, StartupCase>> {};

TEST_P(StartupFailure, EndsWithStatusOneAndAShortWordOfItsOwn)
{
    const auto& [viewer, failure] = GetParam();
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/metaballs-start-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string errorFile = std::string(folder) + "/stderr";
    // The -u options take away the display and platform of whoever runs the tests; otherwise the
    // viewer could open a window there and never fail.
    std::vector<std::string> command{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                     std::string("XDG_RUNTIME_DIR=") + folder};
    // env applies its settings from left to right and the last one wins: NoGraphicsDevice sets
    // XDG_RUNTIME_DIR a second time this way. The first word without an equals sign is the
    // command, so the viewer's path must come last.
    command.insert(command.end(), failure.environment.begin(), failure.environment.end());
    command.push_back(viewer.path);
    ChildProcess program(command, -1, errorFile);
    const std::optional<int> status = program.WaitExit(EndingTime);
    const std::vector<std::string> lines = NonEmptyLines(errorFile);
    // The folder goes before the first ASSERT, which would leave the test at once and the folder
    // behind. What the viewer said is already in memory.
    std::filesystem::remove_all(folder);

    std::string said;
    for (const std::string& line : lines) said += "\n  " + line;
    ASSERT_TRUE(status.has_value()) << "it did not end";
    EXPECT_EQ(*status, 1) << "not an abort" << said;
    ASSERT_FALSE(lines.empty()) << "no word at all";
    EXPECT_LE(lines.size(), 3u) << said;
    // With a start position of 0, rfind can match only at the very beginning: 0 means the line
    // starts with the viewer's name, npos that it does not.
    EXPECT_EQ(lines[0].rfind(std::string(viewer.name) + ": ", 0), 0u) << "the program's own word" << said;
    // Without its first letter the word is found in both "Reinstall" and "reinstall".
    EXPECT_EQ(said.find("einstall"), std::string::npos) << "no advice to reinstall" << said;
    // Only the first line counts here; a cause named further down does not pass.
    EXPECT_NE(lines[0].find(failure.cause), std::string::npos) << "names its cause" << said;
}

// Each viewer meets each of the seven cases. The two scale cases have no display either, so status
// 1 alone would not show that the factor was refused; the cause they give does.
INSTANTIATE_TEST_SUITE_P(
    NoDisplay, StartupFailure,
    ::testing::Combine(::testing::ValuesIn(Viewers),
                       ::testing::Values(StartupCase{"DisplayUnset", {}}, StartupCase{"DisplayAbsent", {"DISPLAY=:987"}},
                                         StartupCase{"NoCompositor", {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=metaballs-none"}},
                                         StartupCase{"NoFramebuffer", {"QT_QPA_PLATFORM=linuxfb"}, "no screen"},
                                         // The runtime folder's warning comes first; it is not the cause.
                                         StartupCase{"NoGraphicsDevice", {"QT_QPA_PLATFORM=eglfs", "XDG_RUNTIME_DIR="}, "eglfs"},
                                         StartupCase{"NegativeScale", {"QT_SCALE_FACTOR=-1"}, "QT_SCALE_FACTOR"},
                                         StartupCase{"ZeroScale", {"QT_SCALE_FACTOR=0"}, "QT_SCALE_FACTOR"})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name; });

TEST(MissingDisplay, IsTheOneTheCommandLineNames)
{
    XSession x;
    for (const char* path : {ORLUME_PATH, QUELLET_PATH})
        for (const char* mode : {"", " --root"}) {
            // timeout passes on the program's own status, or gives 124 if it had to end a viewer
            // that opened a window after all. The echo puts that status behind the captured text.
            const std::string said = RunCommand(std::string("timeout 10 ") + path + mode + " -display :7777 2>&1; echo \"status $?\"");
            EXPECT_NE(said.find("cannot open display ':7777'"), std::string::npos) << path << mode << ": " << said;
            // The newline matters: "status 124" also begins with "status 1".
            EXPECT_NE(said.find("status 1\n"), std::string::npos) << path << mode << ": " << said;
        }
}

TEST(EightBitScreen, IsRefusedWithAMessageInBothModes)
{
    // Here the display itself can be opened, so the refusal has to come from a look at the
    // screen's depth, in a window and on the root alike.
    XSession x(8);
    for (const char* path : {ORLUME_PATH, QUELLET_PATH})
        for (const char* mode : {"", " --root"}) {
            const std::string said = RunCommand(std::string("timeout 10 ") + path + mode + " 2>&1; echo \"status $?\"");
            EXPECT_NE(said.find("8-bit colour"), std::string::npos) << path << mode << ": " << said;
            EXPECT_NE(said.find("status 1\n"), std::string::npos) << path << mode << ": " << said;
        }
}

// The real programs' command line, with no display at all.
class CommandLineOfTheProgram : public ::testing::TestWithParam<TViewerUnderTest> {
protected:
    // Runs the program with the words and no display; returns what it printed on each stream and its status.
    static std::tuple<std::string, std::string, std::string> Run(const std::string& words)
    {
        char folder[] = "/tmp/metaballs-cli-XXXXXX";
        // ASSERT cannot be used in a function that returns a value. The three empty strings fail
        // the callers' comparison with a status instead.
        if (mkdtemp(folder) == nullptr) return {};
        const std::string err = std::string(folder) + "/stderr";
        // The words reach the shell unquoted, so a caller may add a redirection such as
        // ">/dev/full". It holds for the program alone: the echo after the semicolon still writes
        // to the captured stream.
        const std::string out = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 " + std::string(GetParam().path) + " " +
                                           words + " 2>" + err + "; echo \"status $?\"");
        const std::string said = FileText(err);
        std::filesystem::remove_all(folder);
        // The last "status " is the echo's, whatever the program printed before it. An output of
        // "a\nstatus 0\n" is split into "a\n" and "status 0\n".
        const auto at = out.rfind("status ");
        return {out.substr(0, at), said, out.substr(at)};
    }
};

TEST_P(CommandLineOfTheProgram, AnswersHelpAndVersionAndRefusesWhatItDoesNotKnow)
{
    const std::string name = GetParam().name;
    const auto [helpOut, helpErr, helpStatus] = Run("--help");
    EXPECT_EQ(helpStatus, "status 0\n");
    EXPECT_EQ(helpOut.rfind("Usage: " + name + " [OPTION]...\n", 0), 0u) << helpOut;
    EXPECT_NE(helpOut.find("Escape"), std::string::npos) << "it names the keys";
    EXPECT_NE(helpOut.find("man 6 " + name), std::string::npos) << "and the manual";
    EXPECT_EQ(helpErr, "");
    std::istringstream lines(helpOut);
    // 79 bytes at most, so that no line wraps on a terminal of 80 columns.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

    // An answer that cannot be written is a failure, as GNU programs report it.
    for (const char* output : {"--version >/dev/full", "--help >/dev/full", "--version >&-"}) {
        // Writing to /dev/full fails for want of space, and ">&-" closes the stream altogether.
        // The reasons differ, so only the words before them are compared.
        const auto [failedOut, failedErr, failedStatus] = Run(output);
        EXPECT_EQ(failedStatus, "status 1\n") << output;
        EXPECT_EQ(failedErr.rfind(name + ": write error: ", 0), 0u) << output << ": " << failedErr;
    }

    const auto [versionOut, versionErr, versionStatus] = Run("--version");
    EXPECT_EQ(versionStatus, "status 0\n");
    EXPECT_EQ(versionOut, name + " 1.0.0\n");

    const auto [badOut, badErr, badStatus] = Run("--colour=red");
    EXPECT_EQ(badStatus, "status 2\n");
    EXPECT_EQ(badOut, "");
    EXPECT_EQ(badErr.rfind(name + ": unknown option '--colour=red'\n", 0), 0u) << badErr;
}

INSTANTIATE_TEST_SUITE_P(Viewers, CommandLineOfTheProgram,
                         ::testing::ValuesIn(Viewers),
                         [](const auto& info) { return std::string(info.param.name); });

// env changes DISPLAY for the viewer only, while getenv reads the test's own. Display :987 is the
// one DisplayAbsent counts on not being there, so a viewer that ignored the option would end
// instead of staying alive.
TEST_F(Viewer, TheToolkitsOwnOptionsStillWork)
{
    // The window opens on the display the option names, not on the one the environment names.
    Start(std::vector<std::string>{"env", "DISPLAY=:987", ORLUME_PATH, "-display", getenv("DISPLAY")});
    ExpectAlive();
}

} // namespace
