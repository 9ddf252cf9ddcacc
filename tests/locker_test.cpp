// Screen lockers started over the overlay on X11, in Debian's own lockers
// and screensaver daemons: each locks at once and shows its picture over
// the whole screen, the keyboard its own, whether the overlay runs (it then
// gives way and ends with 0) or is stopped (it gives way once it runs on).
// And the README's idle-manager lines, which start the overlay and a locker
// after it.
#include "overlay_state.h"
#include "saver_fixture.h"
#include "system_bus.h"
#include "viewers.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr Area Screen{0, 0, 1024, 768};

// What is wrong with a screen that should be wholly of one colour.
std::string WhatIsNotOfColour(const Shot& shot, std::uint32_t colour)
{
    if (shot.width != Screen.width || shot.height != Screen.height) return "no picture of the screen";
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) != colour) return "the pixel at " + std::to_string(x) + "," + std::to_string(y) + " is not the lock's";
    return "";
}

// A locker's home, its own directory, owned by the user the locker runs as:
// nobody where the tests run as root (XScreenSaver runs nothing for root).
class LockerHome {
public:
    LockerHome()
    {
        char dir[] = "/tmp/metaballs-locker-XXXXXX";
        if (mkdtemp(dir) == nullptr) throw std::runtime_error("cannot make the locker's home");
        dir_ = dir;
    }
    ~LockerHome()
    {
        // What a locker left running in it (xsecurelock's helpers) goes with it.
        EndProcessesWith("HOME", dir_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Dir() const { return dir_; }
    void Write(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + name).parent_path());
        std::ofstream(dir_ + "/" + name) << text;
    }
    // The command, run in this home; as nobody, with the home given to it,
    // where the tests run as root.
    std::vector<std::string> Command(const std::vector<std::string>& command, bool asNobody) const
    {
        std::vector<std::string> line{"env", "HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_, "XDG_CONFIG_HOME=" + dir_ + "/config"};
        if (asNobody && geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) throw std::runtime_error("no user nobody");
            for (const auto& file : std::filesystem::recursive_directory_iterator(dir_))
                if (chown(file.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) throw std::runtime_error("cannot chown");
            if (chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) throw std::runtime_error("cannot chown");
            line.insert(line.end(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        }
        line.insert(line.end(), command.begin(), command.end());
        return line;
    }
    std::string Shell(const std::string& command) const
    {
        std::string line;
        for (const std::string& word : Command({}, false)) line += word + " ";
        return line + command;
    }

private:
    std::string dir_;
};

// A screen locker as the user runs it, from its start until the test ends.
class Locker {
public:
    virtual ~Locker() = default;
    // Starts locking the screen, now.
    virtual void Lock() = 0;
    // True once the locker says the screen is locked.
    virtual bool Locked() const = 0;
    virtual std::string Log() const = 0;
};

// A locker that locks as it starts, and is locked while it runs.
class LockingProgram final : public Locker {
public:
    explicit LockingProgram(std::vector<std::string> command) : command_(std::move(command)) {}
    void Lock() override { program_.emplace(home_.Command(command_, false), -1, home_.Dir() + "/lock.log"); }
    bool Locked() const override { return program_ && program_->Running(); }
    std::string Log() const override { return "\nThe locker's log:\n" + FileText(home_.Dir() + "/lock.log"); }

private:
    LockerHome home_;
    std::vector<std::string> command_;
    std::optional<ChildProcess> program_;
};

// XScreenSaver's daemon, running for the user before the overlay came,
// asked to lock as its lock key or timer does.
class XScreenSaverLock final : public Locker {
public:
    XScreenSaverLock()
    {
        home_.Write(".xscreensaver", "mode: blank\nlock: True\ntimeout: 1:00:00\nlockTimeout: 0:00:00\nfade: False\nunfade: False\n");
        daemon_.emplace(home_.Command({"xscreensaver", "-no-splash", "-verbose"}, true), -1, home_.Dir() + "/daemon.log");
        if (!WaitUntil([&] { return Command("-version").find("XScreenSaver") != std::string::npos; }, PictureTime, 50ms))
            throw std::runtime_error("the XScreenSaver daemon does not answer" + Log());
    }
    void Lock() override { status_ = RunCommand(Command("-lock") + " >/dev/null; echo $?"); }
    bool Locked() const override { return status_ == "0\n" && Command("-time").find("locked") != std::string::npos; }
    std::string Log() const override
    {
        return "\n-lock ended with " + status_ + "The daemon's log:\n" + FileText(home_.Dir() + "/daemon.log");
    }

private:
    std::string Command(const std::string& arguments) const
    {
        return RunCommand(home_.Shell("timeout 10 xscreensaver-command " + arguments + " 2>&1"));
    }
    LockerHome home_;
    std::optional<ChildProcess> daemon_;
    std::string status_;
};

// MATE's screensaver, on a session bus of its own, asked to lock.
class MateScreensaverLock final : public Locker {
public:
    MateScreensaverLock()
    {
        home_.Write("config/glib-2.0/settings/keyfile",
                    "[org/mate/screensaver]\nmode='blank-only'\nlock-enabled=true\nidle-activation-enabled=false\n");
        bus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + Bus()}, -1, home_.Dir() + "/bus.log");
        if (!WaitUntil([&] { return std::filesystem::exists(home_.Dir() + "/bus"); }, PictureTime))
            throw std::runtime_error("dbus-daemon did not start");
        saver_.emplace(home_.Command({"env", "DBUS_SESSION_BUS_ADDRESS=" + Bus(), "GSETTINGS_BACKEND=keyfile", "NO_AT_BRIDGE=1",
                                      "XDG_CURRENT_DESKTOP=MATE", "mate-screensaver", "--no-daemon", "--debug"},
                                     false),
                       -1, home_.Dir() + "/saver.log");
        if (!WaitUntil([&] { return Command("--query").find("screensaver is") != std::string::npos; }, PictureTime, 50ms))
            throw std::runtime_error("MATE's screensaver does not answer" + Log());
    }
    ~MateScreensaverLock() override
    {
        saver_.reset();
        bus_.reset();
    }
    void Lock() override { Command("--lock"); }
    bool Locked() const override { return Command("--query").find("is active") != std::string::npos; }
    std::string Log() const override { return "\nThe screensaver's log:\n" + FileText(home_.Dir() + "/saver.log"); }

private:
    std::string Bus() const { return "unix:path=" + home_.Dir() + "/bus"; }
    std::string Command(const std::string& arguments) const
    {
        return RunCommand(home_.Shell("DBUS_SESSION_BUS_ADDRESS=" + Bus() + " timeout 10 mate-screensaver-command " + arguments + " 2>&1"));
    }
    LockerHome home_;
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> saver_;
};

struct LockerCase {
    const char* name;
    // What the whole screen shows once it is locked.
    std::uint32_t colour;
    std::function<std::unique_ptr<Locker>()> make;
    TOverlayState overlay;
};

void PrintTo(const LockerCase& locker, std::ostream* out) { *out << locker.name; }

class X11OverlayUnderALocker : public ::testing::TestWithParam<LockerCase> {
protected:
    XSession x_;
};

// The locker locks at once and its picture covers the screen, the keyboard
// its own; the overlay ends with 0 once it runs, and the lock stays.
TEST_P(X11OverlayUnderALocker, LocksAtOnceAndTheOverlayGivesWay)
{
    const LockerCase& locker = GetParam();
    const std::unique_ptr<Locker> lock = locker.make();
    const ChildProcess overlay({QUELLET_PATH, "--overlay"}, -1, SaidFile(x_));
    const TPlacement placement = PlacementIn(TFrameKind::Fast, Screen.width, Screen.height);
    WaitForAnimation(x_, ScreenRoot(x_.Connection()), Screen,
                     [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Fast, placement); }, overlay);
    if (locker.overlay == TOverlayState::Stopped) kill(overlay.Pid(), SIGSTOP);

    lock->Lock();
    EXPECT_TRUE(WaitUntil([&] { return lock->Locked(); }, PictureTime, 50ms)) << lock->Log();
    const auto lockShows = [&] {
        return WaitUntil(
            [&] { return WhatIsNotOfColour(Grab(x_.Connection(), ScreenRoot(x_.Connection()), 0, 0, Screen.width, Screen.height), locker.colour).empty(); },
            PictureTime);
    };
    EXPECT_TRUE(lockShows()) << "the lock's picture over the screen" << lock->Log();
    EXPECT_TRUE(WaitUntil([&] { return KeyboardHeld(x_.Connection()); }, PictureTime)) << lock->Log();

    if (locker.overlay == TOverlayState::Stopped) kill(overlay.Pid(), SIGCONT);
    EXPECT_EQ(overlay.WaitExit(EndingTime), 0) << SaidIn(x_);
    EXPECT_EQ(SaidIn(x_), "");
    EXPECT_TRUE(lock->Locked()) << lock->Log();
    EXPECT_TRUE(lockShows()) << "the lock's picture once the overlay has gone" << lock->Log();
    EXPECT_TRUE(KeyboardHeld(x_.Connection()));
}

std::vector<LockerCase> Lockers()
{
    const std::vector<std::pair<const char*, std::pair<std::uint32_t, std::function<std::unique_ptr<Locker>()>>>> lockers{
        {"I3lock", {0x336699, [] { return std::make_unique<LockingProgram>(std::vector<std::string>{"i3lock", "-n", "-c", "336699"}); }}},
        {"Xsecurelock", {0x000000, [] { return std::make_unique<LockingProgram>(std::vector<std::string>{"xsecurelock"}); }}},
        {"XScreenSaver", {0x000000, [] { return std::make_unique<XScreenSaverLock>(); }}},
        {"MateScreensaver", {0x000000, [] { return std::make_unique<MateScreensaverLock>(); }}},
    };
    std::vector<LockerCase> cases;
    for (const TOverlayState state : {TOverlayState::Running, TOverlayState::Stopped})
        for (const auto& [name, locker] : lockers)
            cases.push_back({name, locker.first, locker.second, state});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lockers, X11OverlayUnderALocker, ::testing::ValuesIn(Lockers()), [](const auto& info) {
    return std::string(info.param.name) + (info.param.overlay == TOverlayState::Running ? "OverARunningOverlay" : "OverAStoppedOverlay");
});

// The line of the README's code blocks that runs this program, as its first
// command or after a ';', without its comment.
std::string ReadmeLineRunning(const std::string& program)
{
    std::istringstream readme(FileText(README_PATH));
    bool inCode = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("```", 0) == 0) inCode = !inCode;
        if (!inCode) continue;
        line = line.substr(0, line.find(" #"));
        line = line.substr(0, line.find_last_not_of(' ') + 1);
        if (line.rfind(program + " ", 0) == 0 || line.find("; " + program + " ") != std::string::npos) return line;
    }
    return {};
}

// An idle manager's line of the README, and how the test runs it.
struct IdleManagerLine {
    const char* name;
    const char* program;
    // How the line names its locker, i3lock.
    const char* locker;
    // The line's times as the README gives them, each with the small one the
    // test puts in its place.
    std::vector<std::pair<std::string, std::string>> times;
    // When the overlay and the lock come, with the test's times, from the
    // last input on.
    std::chrono::seconds overlayAt;
    std::chrono::seconds lockAt;
    enum class TLogin { WithoutLogind, WithLogind } login;
};

void PrintTo(const IdleManagerLine& line, std::ostream* out) { *out << line.name; }

class X11OverlayFromAnIdleManager : public ::testing::TestWithParam<IdleManagerLine> {
protected:
    // What i3lock shows where no colour is given.
    static constexpr std::uint32_t I3lockColour = 0xA3A3A3;
    XSession x_;
};

// The README's line, run as it stands but for its times: the idle manager
// starts the overlay at the first time, whose frames go on over the whole
// screen, and the locker at the later one, which covers the screen in
// i3lock's own colour and holds the keyboard; the overlay ends,
// and the idle manager and the lock run on.
TEST_P(X11OverlayFromAnIdleManager, StartsTheOverlayAndThenTheLocker)
{
    const IdleManagerLine& row = GetParam();
    std::string line = ReadmeLineRunning(row.program);
    ASSERT_NE(line.find(row.locker), std::string::npos) << "no locker after the overlay in: " << line;
    for (const auto& [readme, test] : row.times) {
        const std::size_t at = line.find(readme);
        ASSERT_NE(at, std::string::npos) << line;
        line.replace(at, readme.size(), test);
    }
    // Where the line needs logind (xss-lock), a stand-in for it.
    std::optional<SystemBus> logind;
    const char* path = std::getenv("PATH");
    std::vector<std::string> command{"env", "PATH=" + std::filesystem::path(ORLUME_PATH).parent_path().string() + ":" +
                                                (path != nullptr ? path : "/usr/bin:/bin")};
    if (row.login == IdleManagerLine::TLogin::WithLogind) {
        logind.emplace(x_.RuntimeDir(), LOGIND_SESSION_PATH, "logind");
        command.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + logind->Address());
    }
    command.insert(command.end(), {"sh", "-c", line});
    // What the line starts runs in a home of its own, which takes it all away.
    const LockerHome home;
    const auto overlayRuns = [&] {
        const auto processes = ProcessesWith("HOME", home.Dir());
        return std::any_of(processes.begin(), processes.end(), [](const auto& process) { return process.first == "orlume"; });
    };
    // The user's last input, as the line starts: the idle time counts from here.
    RunCommand("xdotool mousemove 300 300 mousemove 400 400");
    const ChildProcess idle(home.Command(command, false), -1, home.Dir() + "/idle.log");

    const auto said = [&] { return "\nThe line: " + line + "\nIt said:\n" + FileText(home.Dir() + "/idle.log"); };
    ASSERT_TRUE(WaitUntil(overlayRuns, row.overlayAt + PictureTime)) << "no overlay" << said();
    const TPlacement placement = PlacementIn(TFrameKind::Smooth, Screen.width, Screen.height);
    WaitForAnimation(x_, ScreenRoot(x_.Connection()), Screen,
                     [&](const Shot& shot) { return WhatIsWrongWithFrame(shot, TFrameKind::Smooth, placement); }, idle);

    std::string wrong;
    const auto lockShows = [&](std::chrono::milliseconds within) {
        return WaitUntil(
            [&] {
                const Shot shot = Grab(x_.Connection(), ScreenRoot(x_.Connection()), 0, 0, Screen.width, Screen.height);
                wrong = WhatIsNotOfColour(shot, I3lockColour);
                return wrong.empty();
            },
            within);
    };
    EXPECT_TRUE(lockShows(row.lockAt + PictureTime)) << "the lock's picture over the screen: " << wrong << said();
    EXPECT_TRUE(WaitUntil([&] { return KeyboardHeld(x_.Connection()); }, PictureTime)) << said();
    EXPECT_TRUE(WaitUntil([&] { return !overlayRuns(); }, EndingTime)) << "the overlay runs on under the lock" << said();
    EXPECT_TRUE(idle.Running()) << said();
    EXPECT_TRUE(lockShows(PictureTime)) << "the lock's picture once the overlay has gone: " << wrong << said();
    EXPECT_TRUE(KeyboardHeld(x_.Connection()));
}

// xss-lock at the X server's screensaver time and its cycle after it, 3 and 3
// seconds; xautolock at its least, a minute, the overlay 50 seconds before it.
INSTANTIATE_TEST_SUITE_P(
    Lines, X11OverlayFromAnIdleManager,
    ::testing::Values(IdleManagerLine{"XssLock", "xss-lock", "-- i3lock -n", {{"xset s 300 300", "xset s 3 3"}}, std::chrono::seconds(3),
                                      std::chrono::seconds(6), IdleManagerLine::TLogin::WithLogind},
                      IdleManagerLine{"Xautolock", "xautolock", "-locker 'i3lock -n'", {{"-time 10 ", "-time 1 "}, {"-notify 300 ", "-notify 50 "}},
                                      std::chrono::seconds(10), std::chrono::seconds(60), IdleManagerLine::TLogin::WithoutLogind}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
