#include "x_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

using namespace std::chrono_literals;

namespace {

constexpr int ClientWidth = 406;
constexpr int ClientHeight = 244;

// One viewer running in its own X server, with its window found.
class Viewer : public ::testing::Test {
protected:
    void Start(const char* path)
    {
        errorFile_ = x_.RuntimeDir() + "/viewer.stderr";
        program_.emplace(std::vector<std::string>{path}, -1, errorFile_);
        window_ = FindWindow("Metaballs");
        if (window_ == 0) {
            std::string said;
            for (const std::string& line : ErrorLines()) said += "\n  " + line;
            FAIL() << "no Metaballs window appeared; the program " << (program_->Running() ? "runs" : "ended")
                   << ", and said:" << said;
        }
        Xdo("windowactivate --sync " + std::to_string(window_));
        Pause(300ms);
    }
    static void Xdo(const std::string& arguments) { RunCommand("timeout 10 xdotool " + arguments + " 2>/dev/null"); }
    std::string Id() const { return std::to_string(window_); }
    void Click(int x, int y, int times = 1, int delayMs = 0) const
    {
        Xdo("mousemove --window " + Id() + " " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
            std::to_string(times) + " --delay " + std::to_string(delayMs) + " 1");
    }
    static void Key(const std::string& key) { Xdo("key --clearmodifiers " + key); }
    // Asks the window manager to close the window, as Alt+F4 does.
    void CloseByWindowManager() const
    {
        Xdo("windowactivate --sync " + Id());
        Key("alt+F4");
    }
    Shot Window(int width = ClientWidth, int height = ClientHeight) const
    {
        return Grab(x_.Connection(), window_, 0, 0, width, height);
    }
    // What the program wrote to its standard error, line by line.
    std::vector<std::string> ErrorLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(errorFile_);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
        return lines;
    }

    // Checks that the picture no longer changes, once a frame under way has been shown.
    void ExpectFrozen(std::chrono::milliseconds settle, std::chrono::milliseconds watch)
    {
        Pause(settle);
        const Shot stopped = Window();
        Pause(watch);
        EXPECT_EQ(Window(), stopped) << "the picture is frozen";
    }

    XSession x_;
    std::optional<ChildProcess> program_;
    unsigned long window_ = 0;
    std::string errorFile_;
};

// Checks a smooth frame: greys only, none above 159, in many bands.
void ExpectBandedGreys(const Shot& shot)
{
    std::set<std::uint32_t> levels;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t p = shot.At(x, y);
            const std::uint32_t level = p & 0xFF;
            ASSERT_EQ(p, level * 0x010101u) << "not grey at " << x << "," << y;
            ASSERT_LE(level, 159u) << x << "," << y;
            levels.insert(level);
        }
    EXPECT_GE(levels.size(), 40u) << "bands of many greys";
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

// Checks a fast frame: pure black and white in sharp 4 x 4 blocks; returns the share of white.
double ExpectBlackAndWhiteBlocks(const Shot& shot)
{
    int white = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::uint32_t p = shot.At(x, y);
            if (p != 0x000000 && p != 0xFFFFFF) {
                ADD_FAILURE() << "not black or white at " << x << "," << y;
                return 0;
            }
            if (p != shot.At(x / 4 * 4, y / 4 * 4)) {
                ADD_FAILURE() << "not a sharp block at " << x << "," << y;
                return 0;
            }
            white += p == 0xFFFFFF;
        }
    return white / (320.0 * 240.0);
}

// Compares one rectangle of two shots.
bool SameRegion(const Shot& a, const Shot& b, int left, int top, int width, int height)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

TEST_F(Viewer, OrlumeAnimatesBandsAtTheTopLeftAndEscapeFreezesIt)
{
    Start(ORLUME_PATH);
    const std::uint32_t background = Window().At(360, 200);
    const Shot idle = Window();
    for (int y = 0; y < 240; y += 4)
        for (int x = 0; x < 320; x += 4) ASSERT_EQ(idle.At(x, y), background) << "empty before START";

    Click(363, 20);
    Pause(500ms);
    const Shot first = Window();
    ExpectBandedGreys(first);
    ExpectBackgroundAroundTheFrame(first, background);
    Pause(200ms);
    EXPECT_NE(Window(), first) << "the blobs move";

    Key("Escape");
    ExpectFrozen(300ms, 300ms);
    ExpectBandedGreys(Window());
}

TEST_F(Viewer, QuelletDrawsSharpBlackAndWhiteBlocksTakesTheBoxAndEscapeFreezesIt)
{
    Start(QUELLET_PATH);
    Click(363, 20);
    Pause(600ms);
    EXPECT_GT(ExpectBlackAndWhiteBlocks(Window()), 0.0) << "outlines are drawn";

    // The mode of each frame is checked exactly by the offscreen form test;
    // here the real click must reach the box and frames go on in sharp
    // black and white.
    const Shot unchecked = Window();
    Click(340, 72);  // "Solid Color"
    Pause(400ms);
    const Shot solid = Window();
    ExpectBlackAndWhiteBlocks(solid);
    EXPECT_FALSE(SameRegion(unchecked, solid, 326, 64, 16, 17)) << "the box shows its check mark";
    Pause(300ms);
    EXPECT_NE(Window(), solid) << "the blobs move";

    Key("Escape");
    ExpectFrozen(300ms, 400ms);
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
    void Start() { Viewer::Start(GetParam().path); }
    // A frame takes 100 ms in the fast viewer; waits cover a few of them.
    std::chrono::milliseconds Frames(int count) const { return GetParam().fast ? count * 120ms : count * 50ms; }

    void ExpectAnimationPicture(const Shot& shot)
    {
        if (GetParam().fast) ExpectBlackAndWhiteBlocks(shot);
        else ExpectBandedGreys(shot);
    }
    void ExpectMoving()
    {
        const Shot before = Window();
        Pause(Frames(4));
        EXPECT_NE(Window(), before) << "the picture moves";
    }
    void ExpectFrozen() { Viewer::ExpectFrozen(Frames(3), Frames(4)); }
};

TEST_P(EachViewer, RunsFromTheKeyboardAlone)
{
    Start();
    Key("space");  // START has the focus at start
    Pause(Frames(4));
    ExpectAnimationPicture(Window());
    ExpectMoving();
    if (GetParam().fast) {
        const Shot before = Window();
        Key("Tab");
        Key("space");
        Pause(Frames(2));
        EXPECT_FALSE(SameRegion(before, Window(), 326, 64, 16, 17)) << "Space toggled \"Solid Color\"";
    }
    Key("Escape");  // from START, or from the check box
    ExpectFrozen();
}

TEST_P(EachViewer, AStormOfStartsKeepsOneLoopThatOneEscapeStops)
{
    Start();
    Click(363, 20);
    Pause(Frames(5));
    const long rssBefore = program_->MemoryKiB("VmRSS");
    const long stackBefore = program_->MemoryKiB("VmStk");
    Click(363, 20, 100, 20);
    Pause(Frames(3));
    ExpectMoving();
    const long rssAfter = program_->MemoryKiB("VmRSS");
    EXPECT_LE(rssAfter - rssBefore, 2048) << "resident memory grew from " << rssBefore << " KiB to " << rssAfter;
    EXPECT_EQ(program_->MemoryKiB("VmStk"), stackBefore) << "the stack did not grow";
    Key("Escape");
    ExpectFrozen();
    EXPECT_TRUE(program_->Running());
}

TEST_P(EachViewer, GoesOnWhileMinimisedAndComesBackWhole)
{
    Start();
    Click(363, 20);
    Pause(Frames(3));
    const Shot before = Window();
    Xdo("windowminimize --sync " + Id());
    Pause(Frames(5));
    Xdo("windowmap --sync " + Id());
    Xdo("windowactivate --sync " + Id());
    Pause(Frames(2) + 300ms);
    const Shot restored = Window();
    ASSERT_EQ(restored.width, ClientWidth) << "the window is back";
    EXPECT_NE(restored, before) << "the animation went on while minimised";
    ExpectAnimationPicture(restored);
    Key("Escape");
    ExpectFrozen();
}

TEST_P(EachViewer, KeepsItsLayoutWhenResizedWhileAnimating)
{
    Start();
    Click(363, 20);
    Pause(Frames(3));
    const Shot before = Window();
    Xdo("windowsize --sync " + Id() + " 700 500");
    Pause(Frames(3));
    const Shot resized = Window(700, 500);
    EXPECT_TRUE(SameRegion(before, resized, 326, 8, 75, 25)) << "START keeps its place";
    if (GetParam().fast) {
        EXPECT_TRUE(SameRegion(before, resized, 326, 64, 60, 17)) << "the check box keeps its place";
        ExpectBlackAndWhiteBlocks(resized);
    } else {
        ExpectBandedGreys(resized);
        ExpectBackgroundAroundTheFrame(resized, resized.At(360, 200));
    }
    const std::uint32_t background = resized.At(600, 400);
    EXPECT_EQ(resized.At(330, 245), background) << "the new area shows the background";
    EXPECT_EQ(resized.At(10, 300), background);
    Key("Escape");
    ExpectFrozen();
}

TEST_P(EachViewer, EndsWithinASecondWhenClosedWhileAnimating)
{
    Start();
    Click(363, 20);
    Pause(Frames(3));
    CloseByWindowManager();
    EXPECT_EQ(program_->WaitExit(1s), 0);
}

TEST_P(EachViewer, EndsWithinASecondWhenClosedWhileIdle)
{
    Start();
    CloseByWindowManager();
    EXPECT_EQ(program_->WaitExit(1s), 0);
}

TEST_P(EachViewer, EndsWithAMessageWhenTheDisplayGoesAway)
{
    Start();
    Click(363, 20);
    Pause(Frames(3));
    x_.KillServer();
    const std::optional<int> status = program_->WaitExit(3s);
    ASSERT_TRUE(status.has_value()) << "the program hangs";
    EXPECT_NE(*status, 0);
    EXPECT_LT(*status, 128) << "it exits rather than crashes";
    const auto lines = ErrorLines();
    std::string said;
    for (const std::string& line : lines) said += "\n  " + line;
    // Qt says the connection broke; when Xlib's side of the connection
    // notices first it says so too, either in a line of its own ("X
    // connection to :N broken") or in two ("XIO: fatal IO error ..." and
    // "after N requests ...").
    ASSERT_FALSE(lines.empty()) << "no explanation";
    EXPECT_LE(lines.size(), 3u) << "a short explanation; it said:" << said;
    const auto aboutTheConnection = [](const std::string& line) {
        for (const char* word : {"X11", "X connection", "XIO:", "requests"})
            if (line.find(word) != std::string::npos) return true;
        return false;
    };
    for (const std::string& line : lines) EXPECT_TRUE(aboutTheConnection(line)) << said;
}

INSTANTIATE_TEST_SUITE_P(Viewers, EachViewer,
                         ::testing::Values(ViewerCase{"orlume", ORLUME_PATH, false},
                                           ViewerCase{"quellet", QUELLET_PATH, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
