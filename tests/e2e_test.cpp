#include "frame_check.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <tuple>
#include <set>
#include <sstream>

using namespace std::chrono_literals;

namespace {

constexpr int ClientWidth = 406;
constexpr int ClientHeight = 244;

// True when two shots show the same in the image area, the 320 x 240 at the
// top left; the buttons beside it may change their look as the pointer moves.
bool SameImageArea(const Shot& a, const Shot& b)
{
    if (a.pixels.empty() || b.pixels.empty()) return a.pixels.empty() && b.pixels.empty();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// One viewer running in its own X server, with its window found.
class Viewer : public ::testing::Test {
protected:
    // The session's X server has a screen of this depth and takes these options.
    explicit Viewer(const std::vector<std::string>& serverOptions = {}, int depth = 24) : x_(depth, serverOptions) {}
    void Start(const char* path) { Start(std::vector<std::string>{path}); }
    void Start(const std::vector<std::string>& command)
    {
        errorFile_ = x_.RuntimeDir() + "/viewer.stderr";
        program_.emplace(command, -1, errorFile_);
        window_ = FindWindow("Metaballs");
        if (window_ == 0) FAIL() << "no Metaballs window appeared; the program " << (program_->Running() ? "runs" : "ended") << Said();
        Xdo("windowactivate --sync " + std::to_string(window_));
        Pause(300ms);
    }
    static void Xdo(const std::string& arguments) { RunCommand("timeout 10 xdotool " + arguments + " 2>/dev/null"); }
    // Checks that the program has not died under the test.
    void ExpectAlive() const { EXPECT_TRUE(program_->Running()) << "the program ended" << Said(); }
    std::string Id() const { return std::to_string(window_); }
    void Click(int x, int y, int times = 1, int delayMs = 0) const
    {
        Xdo("mousemove --window " + Id() + " " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
            std::to_string(times) + " --delay " + std::to_string(delayMs) + " 1");
        ExpectAlive();
    }
    void Key(const std::string& key) const
    {
        Xdo("key --clearmodifiers " + key);
        ExpectAlive();
    }
    // Asks the window manager to close the window, as its close button does.
    // Not by Alt+F4: under load the key could reach the window manager
    // before the window is its active one, and close nothing.
    void CloseByWindowManager() const { AskTheWindowManagerToClose(x_.Connection(), window_); }
    // Reads what the window shows; a picture that is not the whole window
    // (the window is gone, or the program with it) fails the test.
    Shot Window(int width = ClientWidth, int height = ClientHeight) const
    {
        Shot shot = Grab(x_.Connection(), window_, 0, 0, width, height);
        if (shot.width != width || shot.height != height || shot.pixels.size() != static_cast<std::size_t>(width) * height)
            ADD_FAILURE() << "could not read the whole " << width << " x " << height << " window; the program "
                          << (program_->Running() ? "runs" : "has ended") << Said();
        return shot;
    }
    // Waits until the window shows what the check wants, or the deadline
    // passes, and returns what it shows then. The window may be unreadable
    // for a while (being mapped), but not at the end.
    template <typename Check>
    Shot WaitForPicture(Check check, std::chrono::milliseconds deadline, int width = ClientWidth, int height = ClientHeight) const
    {
        if (const auto shot = WaitForShot(window_, 0, 0, width, height, check, deadline)) return *shot;
        return Window(width, height);
    }
    // Waits until a rectangle of a window (the program's, or the screen)
    // shows what the check wants while the program runs; nothing if it never does.
    template <typename Check>
    std::optional<Shot> WaitForShot(unsigned long window, int x, int y, int width, int height, Check check,
                                    std::chrono::milliseconds deadline) const
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end && program_->Running()) {
            const Shot shot = Grab(x_.Connection(), window, x, y, width, height);
            if (shot.width == width && check(shot)) return shot;
            Pause(20ms);
        }
        return std::nullopt;
    }
    // Everything the program said on standard error, for failure messages.
    std::string Said() const
    {
        std::string said;
        for (const std::string& line : ErrorLines()) said += "\n  " + line;
        return said.empty() ? "" : "; it said:" + said;
    }
    // What the program wrote to its standard error, line by line.
    std::vector<std::string> ErrorLines() const { return NonEmptyLines(errorFile_); }

    // Checks that the picture no longer changes, once a frame under way has been shown.
    void ExpectFrozen(std::chrono::milliseconds settle, std::chrono::milliseconds watch)
    {
        Pause(settle);
        const Shot stopped = Window();
        Pause(watch);
        EXPECT_TRUE(SameImageArea(Window(), stopped)) << "the picture is frozen";
        ExpectAlive();
    }

    XSession x_;
    std::optional<ChildProcess> program_;
    unsigned long window_ = 0;
    std::string errorFile_;
};

// Says what is wrong with the viewer's frame in the image area's top-left
// corner at this scale, or nothing when it is right: the smooth viewer's
// 200 x 200 at scale 1, the fast viewer's 80 x 60 stretched four times.
std::string WhatIsWrongWithPicture(const Shot& shot, TFrameKind kind)
{
    const int scale = kind == TFrameKind::Fast ? 4 : 1;
    const int width = kind == TFrameKind::Fast ? 320 : 200;
    const int height = kind == TFrameKind::Fast ? 240 : 200;
    return WhatIsWrongWithFrame(Crop(shot, 0, 0, width, height), kind, {scale, 0, 0});
}

// Checks that the image area around the smooth frame shows the background.
void ExpectBackgroundAroundTheFrame(const Shot& shot, std::uint32_t background)
{
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (x < 200 && y < 200) continue;
            ASSERT_EQ(shot.At(x, y), background) << "background at " << x << "," << y;
        }
}

// Compares one rectangle of two shots.
bool SameRegion(const Shot& a, const Shot& b, int left, int top, int width, int height)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// What the suite needs to know of each viewer.
struct ViewerCase {
    const char* name;
    const char* path;
    bool fast;
};

void PrintTo(const ViewerCase& c, std::ostream* out) { *out << c.name; }

class EachViewer : public Viewer, public ::testing::WithParamInterface<ViewerCase> {
protected:
    using Viewer::Start;
    void Start() { Viewer::Start(GetParam().path); }
    // A frame takes 100 ms in the fast viewer; waits cover a few of them.
    std::chrono::milliseconds Frames(int count) const { return GetParam().fast ? count * 120ms : count * 50ms; }

    std::string WhatIsWrong(const Shot& shot) const
    {
        return WhatIsWrongWithPicture(shot, GetParam().fast ? TFrameKind::Fast : TFrameKind::Smooth);
    }
    // Waits for the animation's picture in the image area, and checks it.
    Shot ExpectAnimationPicture(std::chrono::milliseconds deadline = PictureTime, int width = ClientWidth, int height = ClientHeight)
    {
        const Shot shot = WaitForPicture([&](const Shot& now) { return WhatIsWrong(now).empty(); }, deadline, width, height);
        EXPECT_EQ(WhatIsWrong(shot), "") << "the animation's picture" << Said();
        return shot;
    }
    // Waits until the picture in the image area changes from what it was.
    void ExpectMoving(const Shot& from)
    {
        const Shot now = WaitForPicture([&](const Shot& shot) { return !SameImageArea(shot, from); }, PictureTime);
        EXPECT_FALSE(SameImageArea(now, from)) << "the picture moves";
    }
    void ExpectMoving() { ExpectMoving(Window()); }
    void ExpectFrozen() { Viewer::ExpectFrozen(Frames(3), Frames(4)); }
};

TEST_P(EachViewer, ShowsItsPictureAndEscapeFreezesIt)
{
    Start();
    const std::uint32_t background = Window().At(360, 200);
    const Shot idle = Window();
    for (int y = 0; y < 240; y += 4)
        for (int x = 0; x < 320; x += 4) ASSERT_EQ(idle.At(x, y), background) << "empty before START";

    Click(363, 20);
    const Shot first = ExpectAnimationPicture();
    if (!GetParam().fast) ExpectBackgroundAroundTheFrame(first, background);
    ExpectMoving(first);
    Key("Escape");
    ExpectFrozen();
    EXPECT_EQ(WhatIsWrong(Window()), "") << "the last frame stays";
}

TEST_F(Viewer, QuelletTakesARealClickOnTheBox)
{
    Start(QUELLET_PATH);
    Click(363, 20);
    // The mode of each frame is checked exactly by the offscreen form test;
    // here the real click must reach the box and frames go on in sharp
    // black and white.
    const Shot unchecked = WaitForPicture([](const Shot& now) { return WhatIsWrongWithPicture(now, TFrameKind::Fast).empty(); }, PictureTime);
    Click(340, 72);  // "Solid Color"
    const Shot checked = WaitForPicture(
        [&](const Shot& now) { return !SameRegion(unchecked, now, 326, 64, 16, 17) && WhatIsWrongWithPicture(now, TFrameKind::Fast).empty(); }, PictureTime);
    EXPECT_FALSE(SameRegion(unchecked, checked, 326, 64, 16, 17)) << "the box shows its check mark";
    EXPECT_EQ(WhatIsWrongWithPicture(checked, TFrameKind::Fast), "");
    Key("Escape");
    ExpectFrozen(400ms, 400ms);
}

TEST_P(EachViewer, RunsFromTheKeyboardAlone)
{
    Start();
    Key("space");  // START has the focus at start
    ExpectAnimationPicture();
    ExpectMoving();
    if (GetParam().fast) {
        const Shot before = Window();
        Key("Tab");
        Key("space");
        const Shot after = WaitForPicture([&](const Shot& now) { return !SameRegion(before, now, 326, 64, 16, 17); }, PictureTime);
        EXPECT_FALSE(SameRegion(before, after, 326, 64, 16, 17)) << "Space toggled \"Solid Color\"";
    }
    Key("Escape");  // from START, or from the check box
    ExpectFrozen();
}

TEST_P(EachViewer, OtherKeysWhileRunningChangeNothing)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    for (const char* key : {"a", "Return", "F1", "Left"}) {
        Key(key);
        ExpectMoving();
    }
    Key("Escape");
    ExpectFrozen();
}

TEST_P(EachViewer, AStormOfStartsKeepsOneLoopThatOneEscapeStops)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    Pause(Frames(3));
    [[maybe_unused]] const long rssBefore = program_->MemoryKiB("VmRSS");
    const long stackBefore = program_->MemoryKiB("VmStk");
    Click(363, 20, 100, 20);
    ExpectMoving();
    [[maybe_unused]] const long rssAfter = program_->MemoryKiB("VmRSS");
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory is held back to catch late uses, so
    // resident memory says nothing there; its leak check at exit does instead.
    EXPECT_LE(rssAfter - rssBefore, 2048) << "resident memory grew from " << rssBefore << " KiB to " << rssAfter;
#endif
    EXPECT_EQ(program_->MemoryKiB("VmStk"), stackBefore) << "the stack did not grow";
    Key("Escape");
    ExpectFrozen();
}

TEST_P(EachViewer, RestsWhileMinimisedAndGoesOnAtOnceWhenRestored)
{
    Start();
    Click(363, 20);
    const Shot before = ExpectAnimationPicture();
    Xdo("windowminimize --sync " + Id());
    // No frames for a window nobody sees: the program soon uses no processor.
    EXPECT_TRUE(program_->WaitUntilIdle(PictureTime)) << "it draws on while minimised";
    ExpectAlive();
    Xdo("windowmap --sync " + Id());
    Xdo("windowactivate --sync " + Id());
    const Shot restored = WaitForPicture([&](const Shot& now) { return !SameImageArea(now, before) && WhatIsWrong(now).empty(); }, PictureTime);
    EXPECT_FALSE(SameImageArea(restored, before)) << "the animation goes on once restored";
    EXPECT_EQ(WhatIsWrong(restored), "");
    Key("Escape");
    ExpectFrozen();
}

TEST_P(EachViewer, KeepsItsLayoutWhenResizedWhileAnimating)
{
    Start();
    Click(363, 20);
    const Shot before = ExpectAnimationPicture();
    Xdo("windowsize --sync " + Id() + " 700 500");
    const Shot resized = ExpectAnimationPicture(PictureTime, 700, 500);
    EXPECT_TRUE(SameRegion(before, resized, 326, 8, 75, 25)) << "START keeps its place";
    if (GetParam().fast) EXPECT_TRUE(SameRegion(before, resized, 326, 64, 60, 17)) << "the check box keeps its place";
    else ExpectBackgroundAroundTheFrame(resized, resized.At(360, 200));
    const std::uint32_t background = resized.At(600, 400);
    EXPECT_EQ(resized.At(330, 245), background) << "the new area shows the background";
    EXPECT_EQ(resized.At(10, 300), background);
    Key("Escape");
    Viewer::ExpectFrozen(Frames(3), Frames(4));
}

TEST_P(EachViewer, EndsWhenClosedWhileAnimatingAndLeavesNoSharedMemoryBehind)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    // The smooth picture goes to the server through shared memory; the fast one is stretched, which the toolkit paints.
    if (!GetParam().fast) {
        EXPECT_FALSE(SharedMemoryCreatedBy(program_->Pid()).empty());
    }
    CloseByWindowManager();
    EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
    // The server lets its attachments go once it sees the connection closed.
    const auto deadline = std::chrono::steady_clock::now() + EndingTime;
    while (!SharedMemoryCreatedBy(program_->Pid()).empty() && std::chrono::steady_clock::now() < deadline) Pause(20ms);
    EXPECT_TRUE(SharedMemoryCreatedBy(program_->Pid()).empty());
}

TEST_P(EachViewer, EndsWhenClosedWhileIdle)
{
    Start();
    CloseByWindowManager();
    EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
}

TEST_P(EachViewer, EndsWithAMessageWhenTheDisplayGoesAway)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    x_.KillServer();
    const std::optional<int> status = program_->WaitExit(EndingTime);
    ASSERT_TRUE(status.has_value()) << "the program hangs";
    EXPECT_NE(*status, 0);
    EXPECT_LT(*status, 128) << "it exits rather than dies by a signal" << Said();
    const auto lines = ErrorLines();
    EXPECT_FALSE(lines.empty()) << "no explanation";
    EXPECT_LE(lines.size(), 3u) << "a short explanation" << Said();
}

TEST_P(EachViewer, KeepsRunningThroughAHangupItInheritedAsIgnoredAndEndsOnTerm)
{
    // As nohup starts it: the shell ignores the hangup, and the viewer inherits that.
    Start(std::vector<std::string>{"sh", "-c", std::string("trap '' HUP; exec ") + GetParam().path});
    Click(363, 20);
    ExpectAnimationPicture();
    kill(program_->Pid(), SIGHUP);
    EXPECT_FALSE(program_->WaitExit(Frames(5) + 300ms).has_value()) << "the hangup ended it" << Said();
    ExpectMoving();
    kill(program_->Pid(), SIGTERM);
    EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
}

TEST_P(EachViewer, KeepsItsOwnNameWhenStartedThroughALinkOfAnother)
{
    // The launcher's StartupWMClass and the icon go by the program's own name.
    const std::string link = x_.RuntimeDir() + "/other-name";
    std::filesystem::create_symlink(GetParam().path, link);
    Start(link.c_str());
    const std::string windowClass = RunCommand("xprop -id " + Id() + " WM_CLASS");
    EXPECT_NE(windowClass.find(", \"" + std::string(GetParam().name) + "\""), std::string::npos) << windowClass;
}

TEST_P(EachViewer, PassesTheToolkitsStartupMessagesOnInTheUsersFormat)
{
    // Without a runtime folder the toolkit warns as it starts; the warning is
    // held back while it starts, then passed on like any other message.
    Start(std::vector<std::string>{"env", "-u", "XDG_RUNTIME_DIR", "QT_MESSAGE_PATTERN=patterned %{type}: %{message}",
                                   GetParam().path});
    ExpectAlive();
    const std::string said = Said();
    EXPECT_NE(said.find("patterned warning: QStandardPaths: XDG_RUNTIME_DIR not set"), std::string::npos) << said;
}

TEST_P(EachViewer, EndsCleanlyOnAHangup)
{
    Start();
    kill(program_->Pid(), SIGHUP);
    EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
}

TEST_P(EachViewer, EndsOnTermWhileAnotherClientGrabsTheServer)
{
    Start();
    Click(363, 20);
    ExpectAnimationPicture();
    GrabServer(x_.Connection());
    // With the server answering no one else, the viewer soon waits on it.
    EXPECT_TRUE(program_->WaitUntilIdle(PictureTime));
    kill(program_->Pid(), SIGTERM);
    const std::optional<int> status = program_->WaitExit(EndingTime);
    UngrabServer(x_.Connection());
    EXPECT_EQ(status, 0) << Said();
}

TEST_P(EachViewer, EndsOnTermWhileItStartsOnAGrabbedServer)
{
    GrabServer(x_.Connection());
    // The viewer connects, and then waits on the server before it has a window.
    program_.emplace(std::vector<std::string>{GetParam().path}, -1, x_.RuntimeDir() + "/viewer.stderr");
    EXPECT_TRUE(program_->WaitUntilIdle(PictureTime));
    kill(program_->Pid(), SIGTERM);
    const std::optional<int> status = program_->WaitExit(EndingTime);
    UngrabServer(x_.Connection());
    EXPECT_EQ(status, 0) << Said();
}

TEST_P(EachViewer, EndsWithStatusZeroThroughAStormOfEndingSignals)
{
    // Signal after signal, until the program has ended: some reach it while it ends.
    constexpr int MostSignals = 20000;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        Start();
        Click(363, 20);
        ExpectAnimationPicture();
        for (int sent = 0; sent < MostSignals && program_->Running(); ++sent) {
            kill(program_->Pid(), signal);
            std::this_thread::sleep_for(100us);
        }
        EXPECT_EQ(program_->WaitExit(EndingTime), 0) << Said();
    }
}

INSTANTIATE_TEST_SUITE_P(Viewers, EachViewer,
                         ::testing::Values(ViewerCase{"orlume", ORLUME_PATH, false},
                                           ViewerCase{"quellet", QUELLET_PATH, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A viewer started where no display can be opened.
// How the smooth viewer's frames reach the server: straight into a window
// of their own through shared memory, or painted by the toolkit where the
// server cannot share memory (it has no MIT-SHM, or the program reaches it
// over TCP, as from another machine) or stores pixels otherwise (a 30-bit
// screen); at the toolkit's scale factors; on the display -display names
// while DISPLAY names one that is not there.
enum class DisplayNamed { ByEnvironment, ByOption, OverTcp };

struct SurfaceCase {
    const char* name;
    std::vector<std::string> serverOptions;
    std::vector<std::string> environment;
    // Device pixels to a picture pixel, each way.
    int scale;
    bool ownWindow;
    DisplayNamed display = DisplayNamed::ByEnvironment;
    int depth = 24;
};

void PrintTo(const SurfaceCase& c, std::ostream* out) { *out << c.name; }

class SmoothPicture : public Viewer, public ::testing::WithParamInterface<SurfaceCase> {
protected:
    SmoothPicture() : Viewer(GetParam().serverOptions, GetParam().depth) {}

    // Says what is wrong with the picture at the scale: each picture pixel a
    // sharp block, the blocks a frame of bands, the background around them.
    std::string WhatIsWrongWithScaledBands(const Shot& shot, std::uint32_t background) const
    {
        const int scale = GetParam().scale;
        return WhatIsWrongWithFrame(Crop(shot, 0, 0, 320 * scale, 240 * scale), TFrameKind::Smooth, {scale, 0, 0}, background);
    }
    // The window over the picture's area that the frames are put into, if there is one.
    std::optional<WindowBox> Surface() const
    {
        const int side = 200 * GetParam().scale;
        for (const WindowBox& child : ChildWindows(x_.Connection(), window_))
            if (child.x == 0 && child.y == 0 && child.width == side && child.height == side) return child;
        return std::nullopt;
    }
};

TEST_P(SmoothPicture, IsSharpOverTheBackgroundAndComesBackWhenUncovered)
{
    const SurfaceCase& c = GetParam();
    const std::string display = std::getenv("DISPLAY");
    std::vector<std::string> command{"env"};
    command.insert(command.end(), c.environment.begin(), c.environment.end());
    if (c.display == DisplayNamed::ByOption) command.push_back("DISPLAY=:987");
    command.push_back(ORLUME_PATH);
    if (c.display == DisplayNamed::ByOption) command.insert(command.end(), {"-display", display});
    if (c.display == DisplayNamed::OverTcp) command.insert(command.end(), {"-display", "127.0.0.1" + display});
    Start(command);
    const int width = ClientWidth * c.scale;
    const int height = ClientHeight * c.scale;
    const std::uint32_t background = Window(width, height).At(10, 10);
    Key("space");
    const Shot shot = WaitForPicture([&](const Shot& now) { return WhatIsWrongWithScaledBands(now, background).empty(); },
                                     PictureTime, width, height);
    ASSERT_EQ(WhatIsWrongWithScaledBands(shot, background), "") << Said();

    const std::optional<WindowBox> surface = Surface();
    EXPECT_EQ(surface.has_value(), c.ownWindow) << "a window of their own for the frames";
    if (surface) {
        const int side = 200 * c.scale;
        EXPECT_GT(CountDrawings(x_.Connection(), surface->id, 0, 0, side, side, 1s), 10) << "frames put into it";
    }

    // Stopped, covered by another window and uncovered: the last frame comes
    // back as it was (not drawn again, the cover's white would stay).
    Key("Escape");
    Pause(300ms);
    const Shot stopped = Window(width, height);
    const WindowBox where = RootPosition(x_.Connection(), window_);
    const unsigned long cover = CreatePlainWindow(x_.Connection(), width, height);
    MoveWindow(x_.Connection(), cover, where.x, where.y);
    DestroyWindow(x_.Connection(), cover);
    const Shot uncovered = WaitForPicture([&](const Shot& now) { return now == stopped; }, PictureTime, width, height);
    EXPECT_TRUE(uncovered == stopped) << "the picture after the cover went: " << WhatIsWrongWithScaledBands(uncovered, background);
    ExpectAlive();
    EXPECT_EQ(Said(), "") << "nothing to say, not even of a refused segment";
}

INSTANTIATE_TEST_SUITE_P(
    Transports, SmoothPicture,
    ::testing::Values(SurfaceCase{"SharedMemory", {}, {}, 1, true},
                      SurfaceCase{"SharedMemoryAtScaleTwo", {}, {"QT_SCALE_FACTOR=2"}, 2, true},
                      SurfaceCase{"WithoutSharedMemory", {"-extension", "MIT-SHM"}, {}, 1, false},
                      SurfaceCase{"OnTheDisplayTheOptionNames", {}, {}, 1, true, DisplayNamed::ByOption},
                      SurfaceCase{"OverTcp", {"-listen", "tcp"}, {}, 1, false, DisplayNamed::OverTcp},
                      SurfaceCase{"ThirtyBitScreen", {}, {}, 1, false, DisplayNamed::ByEnvironment, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// At a fractional scale factor a picture pixel cannot be a whole block of
// device pixels: the frames do not go to a window of their own, and the
// toolkit paints the picture, each picture pixel one or two device pixels
// wide and high.
TEST_F(Viewer, SmoothPictureAtAFractionalScaleIsPaintedByTheToolkit)
{
    Start(std::vector<std::string>{"env", "QT_SCALE_FACTOR=1.5", ORLUME_PATH});
    constexpr double Scale = 1.5;
    // The toolkit rounds the window's size in device pixels its own way.
    const WindowBox box = RootPosition(x_.Connection(), window_);
    const int width = box.width;
    const int height = box.height;
    ASSERT_NEAR(width, ClientWidth * Scale, 1);
    const std::uint32_t background = Window(width, height).At(10, 10);
    Key("space");
    const int side = static_cast<int>(200 * Scale);
    // Picture pixel i covers device pixel ceil(1.5 i) whichever way the
    // toolkit rounds; every device pixel shows the picture pixel below it or
    // the one before, each way.
    const auto device = [](int i) { return static_cast<int>(std::ceil(i * Scale)); };
    const auto wrong = [&](const Shot& shot) -> std::string {
        Shot picture{200, 200, std::vector<std::uint32_t>(200 * 200)};
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 200; ++px) picture.pixels[py * 200 + px] = shot.At(device(px), device(py));
        // The image area: 320 x 240 in the form's own units.
        for (int y = 0; y < static_cast<int>(240 * Scale); ++y)
            for (int x = 0; x < static_cast<int>(320 * Scale); ++x) {
                const std::uint32_t p = shot.At(x, y);
                const std::string where = std::to_string(x) + "," + std::to_string(y);
                if (x >= side || y >= side) {
                    if (p != background) return "not the background at " + where;
                    continue;
                }
                const int px = static_cast<int>(x / Scale);
                const int py = static_cast<int>(y / Scale);
                bool matches = false;
                for (const int sx : {px, std::min(px + 1, 199)})
                    for (const int sy : {py, std::min(py + 1, 199)}) matches = matches || p == picture.At(sx, sy);
                if (!matches) return "not a picture pixel near " + where;
            }
        return WhatIsWrongWithFrame(picture, TFrameKind::Smooth, {1, 0, 0});
    };
    const Shot shot = WaitForPicture([&](const Shot& now) { return wrong(now).empty(); }, PictureTime, width, height);
    EXPECT_EQ(wrong(shot), "") << Said();
    for (const WindowBox& child : ChildWindows(x_.Connection(), window_))
        EXPECT_FALSE(child.width == side && child.height == side) << "a window of its own for the frames";
    ExpectAlive();
}

// Under a compositing manager the form is drawn off the screen, and the
// manager puts it on: what the user sees is the screen, read there.
TEST_F(Viewer, SmoothPictureShowsAndMovesOnTheScreenUnderACompositingManager)
{
    const ChildProcess compositor({"xcompmgr"}, -1, x_.RuntimeDir() + "/compositor.stderr");
    const auto end = std::chrono::steady_clock::now() + PictureTime;
    while (!ScreenIsComposited(x_.Connection()) && compositor.Running() && std::chrono::steady_clock::now() < end) Pause(20ms);
    ASSERT_TRUE(ScreenIsComposited(x_.Connection())) << "xcompmgr holds the screen";
    Start(ORLUME_PATH);
    Key("space");
    const WindowBox where = RootPosition(x_.Connection(), window_);
    // A right picture on the screen, other than the one given.
    const auto onScreen = [&](const Shot& from) {
        return WaitForShot(ScreenRoot(x_.Connection()), where.x, where.y, 200, 200,
                           [&](const Shot& shot) { return WhatIsWrongWithPicture(shot, TFrameKind::Smooth).empty() && shot != from; }, PictureTime);
    };
    const std::optional<Shot> first = onScreen({});
    ASSERT_TRUE(first.has_value()) << "the picture on the screen" << Said();
    EXPECT_TRUE(onScreen(*first).has_value()) << "the picture moves on the screen";
    EXPECT_TRUE(compositor.Running());
    ExpectAlive();
}

struct StartupCase {
    const char* name;
    std::vector<std::string> environment;
    // Words the first line must hold, when the case has a cause of its own.
    const char* cause = "";
};

void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.name; }

class StartupFailure : public ::testing::TestWithParam<std::tuple<ViewerCase, StartupCase>> {};

TEST_P(StartupFailure, EndsWithStatusOneAndAShortWordOfItsOwn)
{
    const auto& [viewer, failure] = GetParam();
    char folder[] = "/tmp/metaballs-start-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string errorFile = std::string(folder) + "/stderr";
    std::vector<std::string> command{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                     std::string("XDG_RUNTIME_DIR=") + folder};
    command.insert(command.end(), failure.environment.begin(), failure.environment.end());
    command.push_back(viewer.path);
    ChildProcess program(command, -1, errorFile);
    const std::optional<int> status = program.WaitExit(EndingTime);
    const std::vector<std::string> lines = NonEmptyLines(errorFile);
    std::filesystem::remove_all(folder);

    std::string said;
    for (const std::string& line : lines) said += "\n  " + line;
    ASSERT_TRUE(status.has_value()) << "it did not end";
    EXPECT_EQ(*status, 1) << "not an abort" << said;
    ASSERT_FALSE(lines.empty()) << "no word at all";
    EXPECT_LE(lines.size(), 3u) << said;
    EXPECT_EQ(lines[0].rfind(std::string(viewer.name) + ": ", 0), 0u) << "the program's own word" << said;
    EXPECT_EQ(said.find("einstall"), std::string::npos) << "no advice to reinstall" << said;
    EXPECT_NE(lines[0].find(failure.cause), std::string::npos) << "names its cause" << said;
}

INSTANTIATE_TEST_SUITE_P(
    NoDisplay, StartupFailure,
    ::testing::Combine(::testing::Values(ViewerCase{"orlume", ORLUME_PATH, false}, ViewerCase{"quellet", QUELLET_PATH, true}),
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
            const std::string said = RunCommand(std::string("timeout 10 ") + path + mode + " -display :7777 2>&1; echo \"status $?\"");
            EXPECT_NE(said.find("cannot open display ':7777'"), std::string::npos) << path << mode << ": " << said;
            EXPECT_NE(said.find("status 1\n"), std::string::npos) << path << mode << ": " << said;
        }
}

TEST(EightBitScreen, IsRefusedWithAMessageInBothModes)
{
    XSession x(8);
    for (const char* path : {ORLUME_PATH, QUELLET_PATH})
        for (const char* mode : {"", " --root"}) {
            const std::string said = RunCommand(std::string("timeout 10 ") + path + mode + " 2>&1; echo \"status $?\"");
            EXPECT_NE(said.find("8-bit colour"), std::string::npos) << path << mode << ": " << said;
            EXPECT_NE(said.find("status 1\n"), std::string::npos) << path << mode << ": " << said;
        }
}

// The real programs' command line, with no display at all.
class CommandLineOfTheProgram : public ::testing::TestWithParam<ViewerCase> {
protected:
    // Runs the program with the words and no display; returns what it printed on each stream and its status.
    static std::tuple<std::string, std::string, std::string> Run(const std::string& words)
    {
        char folder[] = "/tmp/metaballs-cli-XXXXXX";
        if (mkdtemp(folder) == nullptr) return {};
        const std::string err = std::string(folder) + "/stderr";
        const std::string out = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 " + std::string(GetParam().path) + " " +
                                           words + " 2>" + err + "; echo \"status $?\"");
        const std::string said = FileText(err);
        std::filesystem::remove_all(folder);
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
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

    // An answer that cannot be written is a failure, as GNU programs report it.
    for (const char* output : {"--version >/dev/full", "--help >/dev/full", "--version >&-"}) {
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
                         ::testing::Values(ViewerCase{"orlume", ORLUME_PATH, false}, ViewerCase{"quellet", QUELLET_PATH, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Viewer, TheToolkitsOwnOptionsStillWork)
{
    // The window opens on the display the option names, not on the one the environment names.
    Start(std::vector<std::string>{"env", "DISPLAY=:987", ORLUME_PATH, "-display", getenv("DISPLAY")});
    ExpectAlive();
}

} // namespace
