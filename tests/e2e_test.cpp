#include "x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace std::chrono_literals;

namespace {

// One viewer running in its own X server, with its window found.
class Viewer : public ::testing::Test {
protected:
    void Start(const char* path)
    {
        program_.emplace(std::vector<std::string>{path});
        window_ = FindWindow("Metaballs");
        ASSERT_NE(window_, 0u) << "no Metaballs window appeared";
        Xdo("windowactivate --sync " + std::to_string(window_));
        Pause(300ms);
    }

    static void Xdo(const std::string& arguments) { RunCommand("timeout 10 xdotool " + arguments + " 2>/dev/null"); }
    void Click(int x, int y) const
    {
        Xdo("mousemove --window " + std::to_string(window_) + " " + std::to_string(x) + " " + std::to_string(y) +
            " click 1");
    }
    static void Key(const std::string& key) { Xdo("key --clearmodifiers " + key); }
    Shot Window(int width = 406, int height = 244) const { return Grab(x_.Connection(), window_, 0, 0, width, height); }

    XSession x_;
    std::optional<ChildProcess> program_;
    unsigned long window_ = 0;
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
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (x < 200 && y < 200) continue;
            ASSERT_EQ(first.At(x, y), background) << "background at " << x << "," << y;
        }
    Pause(200ms);
    EXPECT_NE(Window(), first) << "the blobs move";

    Key("Escape");
    Pause(300ms);
    const Shot stopped = Window();
    Pause(300ms);
    EXPECT_EQ(Window(), stopped) << "Escape froze the picture";
    ExpectBandedGreys(stopped);

    Key("alt+F4");
    EXPECT_EQ(program_->WaitExit(2s), 0);
}

TEST_F(Viewer, OrlumeStartsOnSpaceAndEndsWhenClosedWhileRunning)
{
    Start(ORLUME_PATH);
    Key("space");
    Pause(400ms);
    const Shot first = Window();
    ExpectBandedGreys(first);
    Pause(200ms);
    EXPECT_NE(Window(), first);

    Key("alt+F4");
    EXPECT_EQ(program_->WaitExit(2s), 0) << "a close request ends the running animation and the program";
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
    int boxChanges = 0;
    for (int y = 64; y < 81; ++y)
        for (int x = 326; x < 342; ++x) boxChanges += unchecked.At(x, y) != solid.At(x, y);
    EXPECT_GT(boxChanges, 5) << "the box shows its check mark";
    Pause(300ms);
    EXPECT_NE(Window(), solid) << "the blobs move";

    Key("Escape");
    Pause(300ms);
    const Shot stopped = Window();
    Pause(400ms);
    EXPECT_EQ(Window(), stopped) << "Escape froze the picture";

    Key("alt+F4");
    EXPECT_EQ(program_->WaitExit(2s), 0);
}

} // namespace
