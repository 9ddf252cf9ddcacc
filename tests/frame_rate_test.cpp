// The --fps figures: the frame rate and load over each period, the
// characters drawn in blocks, and where they sit on a monitor.
#include "FrameRateMeter.h"
#include "FrameRateOverlay.h"
#include "OverlayText.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The frame rate's figures over each period: frames a second, and the
// processor time used as a share of the time passed.
TEST(FrameRateMeter, GivesFramesASecondAndLoadOverEachPeriod)
{
    const TFrameRateMeter::TClock::time_point start{};
    std::chrono::nanoseconds used = 5s;
    TFrameRateMeter meter(start, [&used] { return used; });
    const auto count = [&](std::chrono::nanoseconds at, std::chrono::nanoseconds processor) {
        used = processor;
        return meter.Count(start + at);
    };
    for (int frame = 1; frame < 81; ++frame) EXPECT_FALSE(count(frame * 10ms, 5s + frame * 1ms));
    EXPECT_TRUE(meter.Lines().empty()) << "nothing shown before the first period ends";
    // The 81st frame, 1.25 s in, 232.5 ms of processor time after the start.
    EXPECT_TRUE(count(1250ms, 5s + 232500us));
    EXPECT_EQ(meter.Lines(), (std::vector<std::string>{"FPS: 64.8", "Load: 18.6%"}));
    // The next period counts from there: 20 frames in two seconds at a whole processor.
    for (int frame = 1; frame < 20; ++frame) EXPECT_FALSE(count(1250ms + frame * 50ms, 5s + 232500us + frame * 50ms));
    EXPECT_TRUE(count(3250ms, 5s + 232500us + 2s));
    EXPECT_EQ(meter.Lines(), (std::vector<std::string>{"FPS: 10.0", "Load: 100.0%"}));
}

// The load is the processor time the program used, not the time passed:
// a pause uses next to none of it, a busy loop nearly all.
TEST(FrameRateMeter, ReadsTheProcessorTimeThisProcessUsed)
{
    const auto wall = [] { return std::chrono::steady_clock::now(); };
    std::chrono::nanoseconds before = TFrameRateMeter::ProcessorTime();
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(TFrameRateMeter::ProcessorTime() - before, 50ms) << "a pause";
    // Busy until the kernel's account says 100 ms of processor time were
    // used, however loaded the machine is and however long that takes.
    const auto used = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    };
    before = TFrameRateMeter::ProcessorTime();
    const auto usedBefore = used();
    const auto busyFrom = wall();
    volatile unsigned spin = 0;
    while (used() - usedBefore < 100ms && wall() - busyFrom < 10s) spin = spin + 1;
    EXPECT_GE(TFrameRateMeter::ProcessorTime() - before, 90ms) << "a busy loop";
}

// The lines drawn into a grid of characters, '#' for a lit pixel.
std::vector<std::string> Drawn(const std::vector<std::string>& lines, int scale)
{
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    std::vector<std::string> grid(OverlayText::Height(static_cast<int>(lines.size()), scale),
                                  std::string(OverlayText::Width(static_cast<int>(longest), scale), '.'));
    for (const TArea& cell : OverlayText::Cells(lines, scale))
        for (int y = cell.Top; y < cell.Top + cell.Height; ++y)
            for (int x = cell.Left; x < cell.Left + cell.Width; ++x) {
                EXPECT_LT(y, static_cast<int>(grid.size()));
                EXPECT_LT(x, static_cast<int>(grid[0].size()));
                EXPECT_EQ(grid.at(y).at(x), '.') << "cells that overlap";
                grid.at(y).at(x) = '#';
            }
    return grid;
}

TEST(OverlayText, DrawsEachCharacterInItsCellsWithGapsBetweenCharactersAndLines)
{
    // Two characters a line: five cells each, one between them.
    const std::vector<std::string> drawn = Drawn({"1L", "?."}, 1);
    ASSERT_EQ(drawn.size(), 16u);
    EXPECT_EQ(drawn[0], "..#...#....");
    EXPECT_EQ(drawn[1], ".##...#....");
    EXPECT_EQ(drawn[6], ".###..#####");
    EXPECT_EQ(drawn[7], "...........") << "the gap between lines";
    EXPECT_EQ(drawn[8], "...........");
    EXPECT_EQ(drawn[9], "...........") << "an unknown character shows as a space";
    EXPECT_EQ(drawn[14], ".......##..") << "the dot sits low in its own cells, after the space and a gap";
    EXPECT_EQ(drawn[15], ".......##..");
}

TEST(OverlayText, ScalesEveryCellIntoASquareBlock)
{
    const std::vector<std::string> lines = {"FPS: 81.4", "Load: 18.6%"};
    const std::vector<std::string> small = Drawn(lines, 1);
    const std::vector<std::string> large = Drawn(lines, 3);
    ASSERT_EQ(large.size(), small.size() * 3);
    for (std::size_t y = 0; y < large.size(); ++y)
        for (std::size_t x = 0; x < large[y].size(); ++x) ASSERT_EQ(large[y][x], small[y / 3][x / 3]) << x << ", " << y;
    // Every character its own glyph, none a space's, none another's (a 0 drawn as an 8 reads wrong).
    const std::string characters = "FPSLoad:.%0123456789 ";
    for (std::size_t a = 0; a < characters.size(); ++a)
        for (std::size_t b = a + 1; b < characters.size(); ++b)
            EXPECT_NE(Drawn({std::string(1, characters[a])}, 1), Drawn({std::string(1, characters[b])}, 1))
                << "'" << characters[a] << "' and '" << characters[b] << "' look alike";
}

// The overlay in the bottom-left corner of areas of three heights: the box
// inside the area, a margin from its edges, cells of a size the height
// gives, the text's cells inside the box, laid out again where the area
// moves, and a box that holds the longest figures.
TEST(FrameRateOverlay, SitsInTheBottomLeftCornerAtTheAreasScale)
{
    const TFrameRateOverlay::TClock::time_point start{};
    std::chrono::nanoseconds used{0};
    TFrameRateOverlay overlay(start, [&used] { return used; });
    EXPECT_FALSE(overlay.LayOut({0, 0, 640, 480})) << "nothing shown before the first figures";
    for (int frame = 1; frame <= 60; ++frame) overlay.Count(start + frame * 20ms);
    struct Case {
        TArea area;
        int scale;
    };
    for (const Case& c : {Case{{0, 0, 320, 240}, 2}, Case{{0, 0, 1280, 720}, 3}, Case{{100, 50, 1280, 720}, 3}, Case{{1920, 0, 3840, 2160}, 4}}) {
        SCOPED_TRACE(c.area.Width);
        const std::optional<TArea> box = overlay.LayOut(c.area);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->Left, c.area.Left + TFrameRateOverlay::Margin - c.scale);
        EXPECT_EQ(box->Top + box->Height, c.area.Top + c.area.Height - TFrameRateOverlay::Margin + c.scale);
        EXPECT_EQ(box->Height, OverlayText::Height(2, c.scale) + 2 * c.scale);
        ASSERT_FALSE(overlay.Cells().empty());
        for (const TArea& cell : overlay.Cells()) {
            EXPECT_GE(cell.Left, box->Left + c.scale);
            EXPECT_GE(cell.Top, box->Top + c.scale);
            EXPECT_LE(cell.Left + cell.Width, box->Left + box->Width - c.scale);
            EXPECT_LE(cell.Top + cell.Height, box->Top + box->Height - c.scale);
            EXPECT_EQ(cell.Height % c.scale, 0) << "whole blocks";
        }
    }
    // The box holds the longest figures: shorter ones drawn over longer ones
    // leave nothing of them. A thousand frames at a whole processor in the
    // next second, then one at none.
    used = 1s;
    for (int frame = 1; frame <= 1000; ++frame) overlay.Count(start + 1200ms + frame * 1ms);
    ASSERT_TRUE(overlay.LayOut({0, 0, 640, 480}));
    const std::vector<TArea> longer = overlay.Cells();
    overlay.Count(start + 3s);
    const std::optional<TArea> box = overlay.LayOut({0, 0, 640, 480});
    ASSERT_TRUE(box);
    ASSERT_NE(overlay.Cells(), longer) << "other figures";
    for (const TArea& cell : longer) EXPECT_EQ(Intersection(cell, *box), cell);
}

} // namespace
