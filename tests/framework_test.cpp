#include "frame_check.h"
#include "viewers.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <set>
#include <csignal>
#include <tuple>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// The README's commands that start xsecurelock with a viewer: the lines of
// its code blocks that begin with one of its variables.
std::vector<std::string> ReadmeLockCommands()
{
    std::istringstream readme(FileText(README_PATH));
    std::vector<std::string> commands;
    for (std::string line; std::getline(readme, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, 12, "XSECURELOCK_") == 0) commands.push_back(line.substr(start));
    }
    return commands;
}

// The README's ~/.xscreensaver for a home that has none yet: the text of its
// code block that begins with the programs: entry, less the block's indent.
std::string ReadmeSettings()
{
    std::istringstream readme(FileText(README_PATH));
    std::string text;
    std::size_t indent = std::string::npos;
    bool inBlock = false;
    for (std::string line; std::getline(readme, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        const std::string content = start == std::string::npos ? "" : line.substr(start);
        if (indent == std::string::npos) {
            inBlock = content.rfind("```", 0) == 0 ? !inBlock : inBlock;
            if (inBlock && content.rfind("programs:", 0) == 0) indent = start;
            else continue;
        } else if (content.rfind("```", 0) == 0) {
            return text;
        }
        text += line.substr(std::min(indent, line.size())) + "\n";
    }
    return "";
}

std::string ProcFile(int pid, const std::string& name) { return FileText("/proc/" + std::to_string(pid) + "/" + name); }

// A process that has ended, reaped or not.
bool Ended(int pid)
{
    const std::string stat = ProcFile(pid, "stat");
    const auto end = stat.rfind(')');
    return end == std::string::npos || stat.substr(end + 2, 1) == "Z";
}

int ParentOf(int pid)
{
    const std::string stat = ProcFile(pid, "stat");
    const auto end = stat.rfind(')');
    return end == std::string::npos ? -1 : std::stoi(stat.substr(end + 4));
}

std::string NameOf(int pid)
{
    std::string name = ProcFile(pid, "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// The value of a variable in a process's environment.
std::string EnvironmentOf(int pid, const std::string& variable)
{
    const std::string environment = ProcFile(pid, "environ");
    for (std::size_t at = 0; at < environment.size();) {
        const std::size_t end = environment.find('\0', at);
        const std::string entry = environment.substr(at, end - at);
        if (entry.rfind(variable + "=", 0) == 0) return entry.substr(variable.size() + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

// The processes that have not ended, by their ids.
std::vector<int> LiveProcesses()
{
    std::vector<int> pids;
    for (const auto& each : std::filesystem::directory_iterator("/proc")) {
        const std::string number = each.path().filename();
        if (number.find_first_not_of("0123456789") != std::string::npos) continue;
        const int pid = std::stoi(number);
        if (!Ended(pid)) pids.push_back(pid);
    }
    return pids;
}

// The live processes that run this program file.
std::set<int> ProcessesOf(const std::string& program)
{
    std::set<int> found;
    for (const int pid : LiveProcesses()) {
        std::error_code error;
        if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program) found.insert(pid);
    }
    return found;
}

// A process's child of this name; the first one when several are.
int ChildNamed(int parent, const std::string& name)
{
    for (const int pid : LiveProcesses())
        if (ParentOf(pid) == parent && NameOf(pid) == name) return pid;
    return -1;
}

// The window a framework gave a program, as the program's environment names it; 0 if none.
unsigned long WindowOf(int pid)
{
    const std::string named = EnvironmentOf(pid, "XSCREENSAVER_WINDOW");
    return named.empty() ? 0 : std::stoul(named, nullptr, 0);
}

// A screensaver framework on the test's X server, and what its programs show.
class Framework : public ::testing::Test {
protected:
    // Waits until the viewer shows its frame in the window the framework
    // gave it, and checks that it animates.
    void ExpectDrawing(int pid, TFrameKind kind)
    {
        const unsigned long window = WindowOf(pid);
        ASSERT_NE(window, 0u) << "the framework names no window";
        const TPlacement placement = PlacementIn(kind, ScreenWidth, ScreenHeight);
        const auto picture = [&] { return Grab(x_.Connection(), window, 0, 0, ScreenWidth, ScreenHeight); };
        Shot shot;
        WaitUntil([&] { return WhatIsWrongWithFrame(shot = picture(), kind, placement).empty(); }, PictureTime, 50ms);
        ASSERT_EQ(WhatIsWrongWithFrame(shot, kind, placement), "") << Log();
        EXPECT_TRUE(WaitUntil([&] { return picture() != shot; }, PictureTime)) << "the blobs move";
        EXPECT_FALSE(Ended(pid)) << Log();
    }

    static bool Ends(int pid) { return WaitUntil([pid] { return Ended(pid); }, EndingTime); }

    // Waits for a viewer to end and says whether it ended on the framework's
    // signal: while the window it was given still stood. A viewer that lets
    // the signal pass ends only once the framework takes the window away.
    bool EndsWhileItsWindowStands(int pid, unsigned long window)
    {
        const auto deadline = std::chrono::steady_clock::now() + EndingTime;
        while (std::chrono::steady_clock::now() < deadline) {
            // The window first: once it is seen gone, the viewer must have ended before.
            const bool stands = WindowExists(x_.Connection(), window);
            if (Ended(pid)) return true;
            if (!stands) return false;
            Pause(5ms);
        }
        return false;
    }

    // What the framework said, for a failure's message.
    virtual std::string Log() const = 0;

    XSession x_;
};

// Debian's XScreenSaver daemon on the test's X server, in a fresh home
// where the README's step made ~/.xscreensaver, the viewers on its PATH. The
// daemon runs no programs for root, so under root it runs as nobody, with
// its own copies of the viewers.
class XScreenSaver : public Framework {
protected:
    void SetUp() override
    {
        char home[] = "/tmp/metaballs-xscreensaver-XXXXXX";
        ASSERT_NE(mkdtemp(home), nullptr);
        home_ = home;
        std::filesystem::create_directory(home_ + "/bin");
        for (const auto& [name, path] : {std::pair{"orlume", ORLUME_PATH}, std::pair{"quellet", QUELLET_PATH}})
            std::filesystem::copy_file(path, home_ + "/bin/" + name);
        const std::string settings = ReadmeSettings();
        ASSERT_NE(settings, "") << "the README's ~/.xscreensaver";
        WriteSettings(settings);

        const char* path = std::getenv("PATH");
        std::vector<std::string> command{"env", "HOME=" + home_, "XDG_RUNTIME_DIR=" + home_,
                                         "PATH=" + home_ + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin")};
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            for (const auto& file : std::filesystem::recursive_directory_iterator(home_))
                ASSERT_EQ(chown(file.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            ASSERT_EQ(chown(home_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            command.insert(command.end(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        }
        command.insert(command.end(), {"xscreensaver", "-no-splash", "-verbose"});
        daemon_.emplace(command, -1, home_ + "/daemon.log");
        WaitUntil([&] { return Command("-version").find("XScreenSaver") != std::string::npos || !daemon_->Running(); }, PictureTime,
                  50ms);
        ASSERT_NE(Command("-version").find("XScreenSaver"), std::string::npos) << Log();
    }

    void TearDown() override
    {
        daemon_.reset();
        std::filesystem::remove_all(home_);
    }

    static std::string Command(const std::string& arguments)
    {
        return RunCommand("timeout 10 xscreensaver-command " + arguments + " 2>&1");
    }
    std::string Log() const override { return "\nThe daemon's log:\n" + FileText(home_ + "/daemon.log"); }

    // Writes ~/.xscreensaver anew, its time a moment after the last, as an
    // edit would leave it: the daemon tells a change by the time alone.
    void WriteSettings(const std::string& text)
    {
        const std::string file = home_ + "/.xscreensaver";
        const bool existed = std::filesystem::exists(file);
        const auto before = existed ? std::filesystem::last_write_time(file) : std::filesystem::file_time_type{};
        std::ofstream(file) << text;
        if (existed) std::filesystem::last_write_time(file, before + 2s);
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            ASSERT_EQ(chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
    }

    // Has the daemon run the entry at this place of its list (counted from
    // 0), which should be this viewer's, and returns the viewer's process.
    int Select(int index, const TViewerUnderTest& entry)
    {
        const std::string program = home_ + "/bin/" + entry.name;
        // Selecting the entry that runs starts it anew; the new process is the one wanted.
        const std::set<int> before = ProcessesOf(program);
        Command("-select " + std::to_string(index + 1));
        int started = -1;
        WaitUntil(
            [&] {
                for (const int pid : ProcessesOf(program))
                    if (before.count(pid) == 0) started = pid;
                return started > 0;
            },
            PictureTime, 50ms);
        if (started < 0) {
            ADD_FAILURE() << "the daemon runs no " << entry.name << " for entry " << index + 1 << Log();
            return -1;
        }
        // The daemon runs its programs through its graphics helper.
        const int parent = ParentOf(started);
        EXPECT_EQ(NameOf(parent), "xscreensaver-gf") << "the parent of " << entry.name;
        EXPECT_EQ(ParentOf(parent), daemon_->Pid()) << "the helper of the daemon";
        return started;
    }

    std::string home_;
    std::optional<ChildProcess> daemon_;
};

class XScreenSaverEntry : public XScreenSaver, public ::testing::WithParamInterface<int> {};

TEST_P(XScreenSaverEntry, RunsTheViewerInItsWindowAndEndsItOnDeactivation)
{
    const TViewerUnderTest& viewer = Viewers[GetParam()];
    const int pid = Select(GetParam(), viewer);
    ASSERT_GT(pid, 0);
    ExpectDrawing(pid, viewer.kind);
    Command("-deactivate");
    EXPECT_TRUE(Ends(pid)) << Log();
}

INSTANTIATE_TEST_SUITE_P(EachEntry, XScreenSaverEntry, ::testing::Range(0, static_cast<int>(std::size(Viewers))),
                         [](const auto& info) { return std::string(Viewers[info.param].name); });

TEST_F(XScreenSaver, SwitchingToAnotherEntryEndsTheViewerThatRan)
{
    int before = Select(0, Viewers[0]);
    ASSERT_GT(before, 0);
    unsigned long beforeWindow = WindowOf(before);
    ExpectDrawing(before, Viewers[0].kind);
    for (const int next : {1, 0}) {
        SCOPED_TRACE(std::string("to ") + Viewers[next].name);
        const int after = Select(next, Viewers[next]);
        ASSERT_GT(after, 0);
        const unsigned long afterWindow = WindowOf(after);
        EXPECT_TRUE(EndsWhileItsWindowStands(before, beforeWindow)) << Log();
        ExpectDrawing(after, Viewers[next].kind);
        before = after;
        beforeWindow = afterWindow;
    }
}

// The settings dialog writes each entry's options into the file; the
// running daemon takes them from there with no restart.
TEST_F(XScreenSaver, ReadsTheListAgainWhenItChanges)
{
    std::string settings = ReadmeSettings();
    const std::pair<std::string, std::string> options[] = {{"orlume --root", "orlume --root --delay 0"},
                                                           {"quellet --root", "quellet --root --solid"}};
    for (const auto& [from, to] : options) {
        const std::size_t at = settings.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        settings.replace(at, from.size(), to);
    }
    WriteSettings(settings);
    for (int index = 0; index < static_cast<int>(std::size(Viewers)); ++index) {
        const int pid = Select(index, Viewers[index]);
        ASSERT_GT(pid, 0);
        std::string commandLine = ProcFile(pid, "cmdline");
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        EXPECT_EQ(commandLine, options[index].second + " ");
        ExpectDrawing(pid, Viewers[index].kind);
    }
}

// xsecurelock on the test's X server, started as the README's commands
// start it, each in a fresh home (no ~/.xscreensaver), with Debian's folder
// of screensaver programs standing for a folder that holds only the viewer.
class XSecureLock : public Framework, public ::testing::WithParamInterface<std::tuple<int, TViewerUnderTest>> {
protected:
    void SetUp() override
    {
        const auto& [command, viewer] = GetParam();
        const std::vector<std::string> commands = ReadmeLockCommands();
        ASSERT_EQ(commands.size(), 2u) << "the README's two ways to start xsecurelock";
        char home[] = "/tmp/metaballs-xsecurelock-XXXXXX";
        ASSERT_NE(mkdtemp(home), nullptr);
        home_ = home;
        std::filesystem::create_directory(home_ + "/hacks");
        program_ = home_ + "/hacks/" + viewer.name;
        // The screensaver program, as Debian's folder holds it.
        std::filesystem::copy_file(viewer.saverPath, program_);

        std::string line = ReplaceAll(commands[command], "/usr/libexec/xscreensaver", home_ + "/hacks");
        line = ReplaceAll(line, "/orlume", std::string("/") + viewer.name);
        std::vector<std::string> words{"env", "HOME=" + home_};
        std::istringstream in(line);
        for (std::string word; in >> word;) words.push_back(word);
        ASSERT_EQ(words.back(), "xsecurelock") << line;
        lock_.emplace(words, -1, home_ + "/lock.log");
    }

    void TearDown() override
    {
        lock_.reset();
        if (!home_.empty()) std::filesystem::remove_all(home_);
    }

    std::string Log() const override { return "\nxsecurelock's log:\n" + FileText(home_ + "/lock.log"); }

    std::string home_;
    std::string program_;
    std::optional<ChildProcess> lock_;
};

TEST_P(XSecureLock, RunsTheViewerInItsWindowAndEndsItWhenItEnds)
{
    int pid = -1;
    WaitUntil(
        [&] {
            const std::set<int> found = ProcessesOf(program_);
            if (!found.empty()) pid = *found.begin();
            return pid > 0 || !lock_->Running();
        },
        PictureTime, 50ms);
    ASSERT_GT(pid, 0) << "xsecurelock runs no " << std::get<1>(GetParam()).name << Log();
    ExpectDrawing(pid, std::get<1>(GetParam()).kind);
    kill(lock_->Pid(), SIGTERM);
    EXPECT_TRUE(Ends(pid)) << Log();
}

INSTANTIATE_TEST_SUITE_P(EachCommand, XSecureLock, ::testing::Combine(::testing::Values(0, 1), ::testing::ValuesIn(Viewers)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == 0 ? "Saver_" : "Folder_") + std::get<1>(info.param).name;
                         });

// MATE's screensaver on a private session bus, its settings in a key file
// that names one theme. It runs only programs from its hack folders, so it
// can run the viewers only once they are installed there: the package test
// installs the package and sets METABALLS_INSTALLED, and then this runs.
class MateScreensaver : public Framework, public ::testing::WithParamInterface<TViewerUnderTest> {
protected:
    void SetUp() override
    {
        const std::string hack = std::string("/usr/libexec/xscreensaver/") + GetParam().name;
        const bool installed = std::filesystem::exists(hack) && std::filesystem::exists("/usr/bin/mate-screensaver");
        if (!installed && std::getenv("METABALLS_INSTALLED") == nullptr)
            GTEST_SKIP() << "runs once the package and mate-screensaver are installed";
        ASSERT_TRUE(installed) << hack << " or mate-screensaver is missing";

        char dir[] = "/tmp/metaballs-mate-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        std::filesystem::create_directories(dir_ + "/config/glib-2.0/settings");
        std::ofstream(dir_ + "/config/glib-2.0/settings/keyfile")
            << "[org/mate/screensaver]\nmode='single'\nthemes=['screensavers-" << GetParam().name
            << "']\nlock-enabled=false\nidle-activation-enabled=false\n";
        // What the session would give: the desktop's name, which the theme
        // entries are shown in, and the session bus.
        setenv("XDG_CURRENT_DESKTOP", "MATE", 1);
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        // The toolkit's accessibility bridge would start services of its own on the bus.
        setenv("NO_AT_BRIDGE", "1", 1);
        const std::string bus = dir_ + "/bus";
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
        bus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus}, -1,
                     dir_ + "/bus.log");
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(bus); }, PictureTime)) << "dbus-daemon's socket";
        saver_.emplace(std::vector<std::string>{"mate-screensaver", "--no-daemon", "--debug"}, -1, dir_ + "/saver.log");
        ASSERT_TRUE(WaitUntil([&] { return Command("--query").find("screensaver is") != std::string::npos; }, PictureTime, 50ms)) << Log();
    }

    void TearDown() override
    {
        saver_.reset();
        bus_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        for (const char* variable : {"XDG_CURRENT_DESKTOP", "XDG_CONFIG_HOME", "GSETTINGS_BACKEND", "NO_AT_BRIDGE", "DBUS_SESSION_BUS_ADDRESS"})
            unsetenv(variable);
    }

    static std::string Command(const std::string& arguments)
    {
        return RunCommand("timeout 10 mate-screensaver-command " + arguments + " 2>&1");
    }
    std::string Log() const override { return "\nThe screensaver's log:\n" + FileText(dir_ + "/saver.log"); }

    std::string dir_;
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> saver_;
};

TEST_P(MateScreensaver, RunsTheThemeInItsWindowAndEndsItOnDeactivation)
{
    Command("--activate");
    int pid = -1;
    WaitUntil([&] { return (pid = ChildNamed(saver_->Pid(), GetParam().name)) >= 0; }, PictureTime, 50ms);
    ASSERT_GT(pid, 0) << "the screensaver runs no " << GetParam().name << Log();
    EXPECT_EQ(FileText("/proc/" + std::to_string(pid) + "/cmdline"),
              std::string("/usr/libexec/xscreensaver/") + GetParam().name + '\0' + "--root" + '\0');
    ExpectDrawing(pid, GetParam().kind);
    Command("--deactivate");
    EXPECT_TRUE(Ends(pid)) << Log();
}

INSTANTIATE_TEST_SUITE_P(EachTheme, MateScreensaver, ::testing::ValuesIn(Viewers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
