// Where each monitor's animation goes in a window, and what of an area
// other windows leave uncovered.
#include "MonitorLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks MonitorLayout's rectangle arithmetic on plain numbers, with no display open. Rows of
// monitors and a window are run through AnimationAreas and compared with the areas expected, which
// are measured from the window's own corner while the monitors and the window share screen
// coordinates. Uncovered is checked by counting how often each pixel is covered.
struct AreasCase {
    const char* name;
    std::vector<TArea> monitors;
    TArea window;
    std::vector<TArea> areas;
};

void PrintTo(const AreasCase& c, std::ostream* out) { *out << c.name; }

class AnimationAreas : public ::testing::TestWithParam<AreasCase> {};

TEST_P(AnimationAreas, AreEachMonitorsPartOfTheWindowOrTheWholeWindow)
{
    const AreasCase& c = GetParam();
    // Vectors compare element by element, so the order of the areas counts as well as their
    // values.
    EXPECT_TRUE(MonitorLayout::AnimationAreas(c.monitors, c.window) == c.areas);
}

const TArea LeftMonitor{0, 0, 1280, 1024};
const TArea RightMonitor{1280, 0, 1024, 768};

// AcrossTheSeam: the window spans x 1000 to 1600 and y 100 to 900, so the left monitor gets 1280 -
// 1000 = 280 columns, and the right one the other 320, but only 768 - 100 = 668 rows. Monitors
// that overlap, even through a third, share one bounding area. A window that meets a single
// monitor is one whole area, even where it reaches off the screen.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AnimationAreas,
    ::testing::Values(AreasCase{"NoMonitors", {}, {10, 20, 300, 200}, {{0, 0, 300, 200}}},
                      AreasCase{"RootOfTwo", {LeftMonitor, RightMonitor}, {0, 0, 2304, 1024},
                                {{0, 0, 1280, 1024}, {1280, 0, 1024, 768}}},
                      AreasCase{"AcrossTheSeam", {LeftMonitor, RightMonitor}, {1000, 100, 600, 800},
                                {{0, 0, 280, 800}, {280, 0, 320, 668}}},
                      AreasCase{"WithinOne", {LeftMonitor, RightMonitor}, {1300, 10, 400, 300}, {{0, 0, 400, 300}}},
                      AreasCase{"Mirrored", {LeftMonitor, LeftMonitor}, {0, 0, 1280, 1024}, {{0, 0, 1280, 1024}}},
                      AreasCase{"ProjectorOverThePanelsCorner", {{0, 0, 1920, 1080}, {0, 0, 1024, 768}}, {0, 0, 1920, 1080},
                                {{0, 0, 1920, 1080}}},
                      AreasCase{"OverlappingBesideAnother", {LeftMonitor, {1000, 900, 800, 600}, {3000, 0, 640, 480}}, {0, 0, 3640, 1500},
                                {{0, 0, 1800, 1500}, {3000, 0, 640, 480}}},
                      AreasCase{"JoinedThroughAThird", {{0, 0, 100, 100}, {300, 0, 100, 100}, {50, 50, 300, 10}, {500, 0, 10, 10}},
                                {0, 0, 600, 200}, {{0, 0, 400, 100}, {500, 0, 10, 10}}},
                      AreasCase{"OnOneMonitorAndOffTheScreen", {LeftMonitor, RightMonitor}, {-100, 900, 2500, 300},
                                {{0, 0, 2500, 300}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The uncovered rectangles and the covered ones together fill the area once.
TEST(UncoveredAreas, FillTheAreaOnceWithWhatIsCovered)
{
    const TArea area{3, 2, 40, 30};
    // The covered rectangles of one row may reach outside the area but must not overlap each
    // other, or their shared pixels would count twice.
    const std::vector<std::vector<TArea>> coverings{
        {}, {{10, 5, 10, 10}}, {{0, 0, 20, 40}, {30, 10, 20, 5}}, {{5, 5, 10, 10}, {20, 8, 10, 10}}, {{3, 2, 40, 30}}};
    for (const std::vector<TArea>& covered : coverings) {
        std::vector<int> count(static_cast<std::size_t>(area.Width * area.Height), 0);
        const auto mark = [&](const TArea& rectangle) {
            // Clipped to the area, so the index stays in range: (3, 2) is 0 and (42, 31) is 29 *
            // 40 + 39 = 1199, the last of 1200.
            for (int y = rectangle.Top; y < rectangle.Top + rectangle.Height; ++y)
                for (int x = rectangle.Left; x < rectangle.Left + rectangle.Width; ++x)
                    if (x >= area.Left && y >= area.Top && x < area.Left + area.Width && y < area.Top + area.Height)
                        ++count[static_cast<std::size_t>((y - area.Top) * area.Width + (x - area.Left))];
        };
        const std::vector<TArea> uncovered = MonitorLayout::Uncovered(area, covered);
        for (const TArea& rectangle : uncovered) {
            EXPECT_GT(rectangle.Width, 0);
            EXPECT_GT(rectangle.Height, 0);
            EXPECT_GE(rectangle.Left, area.Left);
            EXPECT_LE(rectangle.Left + rectangle.Width, area.Left + area.Width);
            mark(rectangle);
        }
        for (const TArea& rectangle : covered) mark(rectangle);
        // A 0 is a gap that neither set fills, a 2 an overlap.
        EXPECT_TRUE(std::all_of(count.begin(), count.end(), [](int c) { return c == 1; })) << covered.size() << " covered";
    }
}

} // namespace
