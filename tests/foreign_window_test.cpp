#include "FrameRateMeter.h"
#include "FrameRateOverlay.h"
#include "MonitorLayout.h"
#include "platform/NativePixels.h"
#include "OverlayText.h"
#include "platform/SaverCommandLine.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A text and the id it must give; an empty optional means the text must be refused.
class WindowIds : public ::testing::TestWithParam<std::tuple<std::string, std::optional<unsigned long>>> {};

TEST_P(WindowIds, AreDecimalOrHexadecimalAndNothingElse)
{
    const auto& [text, id] = GetParam();
    EXPECT_EQ(TSaverCommandLine::ParseWindowId(text), id) << "'" << text << "'";
}

// The limit is 0x1FFFFFFF because X keeps the top three bits of a resource id clear, so 0x20000000
// is refused; 0 is X's None. 4297064449 is 2^32 + 0x200001: cut to 32 bits it would pass for the
// valid id 0x200001, so the range has to be checked before any narrowing. The digits too many for
// any integer must be refused as well, not clamped to a largest value. A sign or a leading space,
// which the C library's number parsers accept, counts as an error here.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowIds,
    ::testing::Values(std::tuple{"42", std::optional<unsigned long>{42}}, std::tuple{"0x2a", std::optional<unsigned long>{42}},
                      std::tuple{"0X2A", std::optional<unsigned long>{42}}, std::tuple{"0x1e00007", std::optional<unsigned long>{0x1e00007}},
                      std::tuple{"", std::optional<unsigned long>{}}, std::tuple{"0x", std::optional<unsigned long>{}},
                      std::tuple{"0", std::optional<unsigned long>{}}, std::tuple{"12a", std::optional<unsigned long>{}},
                      std::tuple{"-5", std::optional<unsigned long>{}}, std::tuple{" 42", std::optional<unsigned long>{}},
                      std::tuple{"0x-1", std::optional<unsigned long>{}},
                      std::tuple{"0x1fffffff", std::optional<unsigned long>{0x1FFFFFFF}},
                      std::tuple{"0x20000000", std::optional<unsigned long>{}},
                      std::tuple{"4297064449", std::optional<unsigned long>{}},
                      std::tuple{"99999999999999999999999", std::optional<unsigned long>{}}));

// The layouts of the true-colour visuals X servers offer.
constexpr TPixelLayout Rgb24{0xFF0000, 0x00FF00, 0x0000FF, 24, 32};
// The masks of red, green and blue, then the depth, then the bits a pixel takes up. The masks
// equal Rgb24's, but a depth of 32 leaves eight bits that no colour mask covers; they hold alpha
// and must come out set, which is why black is 0xFF000000 here.
constexpr TPixelLayout Argb32{0xFF0000, 0x00FF00, 0x0000FF, 32, 32};
constexpr TPixelLayout Rgb565{0xF800, 0x07E0, 0x001F, 16, 16};
// A depth of 15 stored in 16 bits: the top bit belongs to no colour and stays clear, so white is
// 0x7FFF.
constexpr TPixelLayout Rgb555{0x7C00, 0x03E0, 0x001F, 15, 16};
// Ten bits a colour, more than the frame's eight, so this layout tests widening where the 16-bit
// ones test narrowing.
constexpr TPixelLayout Rgb30{0x3FF00000, 0x000FFC00, 0x000003FF, 30, 32};
constexpr TPixelLayout Bgr24{0x0000FF, 0x00FF00, 0xFF0000, 24, 32};

// One pixel of a frame, opaque with red above green above blue, and the value the server must be
// given for it in the layout. The name ends up in the test's name, so it must be unique and made
// of letters and digits.
struct PixelCase {
    const char* name;
    TPixelLayout layout;
    TPixel frame;
    std::uint32_t native;
};

// GoogleTest finds this by the type's namespace and prints the name in a failure; without it the
// message would show the struct's raw bytes.
void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

class NativePixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(NativePixels, KeepBlackWhiteAndGreysAndAreOpaque)
{
    const PixelCase c = GetParam();
    // Ends the test early if the layout is refused, as the conversion is meant for layouts that
    // Convertible accepts.
    ASSERT_TRUE(Convertible(c.layout));
    EXPECT_EQ(NativePixel(c.frame, c.layout), c.native) << std::hex << NativePixel(c.frame, c.layout);
}

// Narrowing keeps a colour's top bits: for Rgb565, 0x80 becomes 16 in red's five bits, 32 in
// green's six and 16 in blue's five, which gives 0x8000 + 0x0400 + 0x0010 = 0x8410. The colour
// 0x123456 has three different parts, so swapped channels show: Bgr24 must turn it into 0x563412,
// while a grey would look right either way.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NativePixels,
    ::testing::Values(PixelCase{"Rgb24Grey", Rgb24, 0xFF9F9F9F, 0x9F9F9F}, PixelCase{"Rgb24Colour", Rgb24, 0xFF123456, 0x123456},
                      PixelCase{"Argb32Black", Argb32, 0xFF000000, 0xFF000000},
                      PixelCase{"Argb32White", Argb32, 0xFFFFFFFF, 0xFFFFFFFF},
                      PixelCase{"Rgb565Black", Rgb565, 0xFF000000, 0x0000}, PixelCase{"Rgb565White", Rgb565, 0xFFFFFFFF, 0xFFFF},
                      PixelCase{"Rgb565Grey", Rgb565, 0xFF808080, 0x8410}, PixelCase{"Rgb555White", Rgb555, 0xFFFFFFFF, 0x7FFF},
                      PixelCase{"Rgb30White", Rgb30, 0xFFFFFFFF, 0x3FFFFFFF},
                      // Widened by repeating the top bits: 0x80 becomes 0x202, which reads back as 0x80.
                      PixelCase{"Rgb30Grey", Rgb30, 0xFF808080, 0x20280A02}, PixelCase{"Bgr24Colour", Bgr24, 0xFF123456, 0x563412}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NativePixelLayouts, AreRefusedWhenTheConversionCannotHoldThem)
{
    EXPECT_FALSE(Convertible({0, 0, 0, 8, 8})) << "a palette";
    EXPECT_FALSE(Convertible({0xFF0000, 0x00FF00, 0x0000FF, 24, 24})) << "packed 24-bit pixels";
    EXPECT_FALSE(Convertible({0xFF0000, 0xFF0000, 0x0000FF, 24, 32})) << "masks that overlap";
    // Red takes bits 12 to 15 and 20 to 23 with nothing between, so no single shift can place a
    // colour in it.
    EXPECT_FALSE(Convertible({0xF0F000, 0x000F00, 0x0000FF, 24, 32})) << "a mask with a gap";
    // Red's mask starts at bit 16, just past the sixteen bits a pixel has.
    EXPECT_FALSE(Convertible({0x1F0000, 0x00F800, 0x0007FF, 16, 16})) << "a mask beyond the depth";
}

// The frame rate's figures over each period: frames a second, and the
// processor time used as a share of the time passed.
TEST(FrameRateMeter, GivesFramesASecondAndLoadOverEachPeriod)
{
    const TFrameRateMeter::TClock::time_point start{};
    // The count starts at five seconds rather than zero, so a meter that took the total instead of
    // the difference since its start would report a load of 418.6% and fail.
    std::chrono::nanoseconds used = 5s;
    TFrameRateMeter meter(start, [&used] { return used; });
    // Sets the processor time before counting, since the meter reads it through the reference its
    // lambda holds.
    const auto count = [&](std::chrono::nanoseconds at, std::chrono::nanoseconds processor) {
        used = processor;
        return meter.Count(start + at);
    };
    // Eighty frames up to 0.8 s must not end a period; Count returns true on the frame that does.
    for (int frame = 1; frame < 81; ++frame) EXPECT_FALSE(count(frame * 10ms, 5s + frame * 1ms));
    EXPECT_TRUE(meter.Lines().empty()) << "nothing shown before the first period ends";
    // The 81st frame, 1.25 s in, 232.5 ms of processor time after the start.
    EXPECT_TRUE(count(1250ms, 5s + 232500us));
    // 81 frames in 1.25 s make 64.8 a second, and 232.5 ms of 1250 ms is 18.6%. The rate is
    // divided by the time that really passed, not by a nominal period.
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
    // Far above what a sleeping process uses and far below the 200 ms that passed, so a meter
    // reading the wall clock fails.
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
    // The wall clock bounds the loop at ten seconds, so an account that stands still ends in a
    // failure rather than a hang.
    const auto busyFrom = wall();
    // Volatile, so that the additions have to be carried out.
    volatile unsigned spin = 0;
    while (used() - usedBefore < 100ms && wall() - busyFrom < 10s) spin = spin + 1;
    // The loop's 100 ms lie within the span measured here; the 10 ms of slack allow for two
    // accounts kept separately.
    EXPECT_GE(TFrameRateMeter::ProcessorTime() - before, 90ms) << "a busy loop";
}

// The lines drawn into a grid of characters, '#' for a lit pixel.
std::vector<std::string> Drawn(const std::vector<std::string>& lines, int scale)
{
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // The grid has exactly the size that Height and Width promise for the text, so a cell outside
    // it contradicts them.
    std::vector<std::string> grid(OverlayText::Height(static_cast<int>(lines.size()), scale),
                                  std::string(OverlayText::Width(static_cast<int>(longest), scale), '.'));
    for (const TArea& cell : OverlayText::Cells(lines, scale))
        for (int y = cell.Top; y < cell.Top + cell.Height; ++y)
            for (int x = cell.Left; x < cell.Left + cell.Width; ++x) {
                // These report a stray cell; the at() below then throws, which fails the test
                // instead of writing outside the grid.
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
    // Two lines of seven rows with two empty rows between them.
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
    // Has to hold before the loop, which looks up row y / 3 in the small grid: the large pixel at
    // column 7, row 4 must match the small one at column 2, row 1.
    ASSERT_EQ(large.size(), small.size() * 3);
    for (std::size_t y = 0; y < large.size(); ++y)
        for (std::size_t x = 0; x < large[y].size(); ++x) ASSERT_EQ(large[y][x], small[y / 3][x / 3]) << x << ", " << y;
    // Every character its own glyph, none a space's, none another's (a 0 drawn as an 8 reads wrong).
    const std::string characters = "FPSLoad:.%0123456789 ";
    // Starting b after a compares each pair once. The space is among the characters because one
    // without a glyph is drawn as a space and would equal it.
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
    // Reaches 1.2 s, enough to end a first period and give the overlay figures to show.
    for (int frame = 1; frame <= 60; ++frame) overlay.Count(start + frame * 20ms);
    struct Case {
        TArea area;
        int scale;
    };
    // The third area has the second's size but another origin, so it catches a layout that ignores
    // the area's position or keeps the old one.
    for (const Case& c : {Case{{0, 0, 320, 240}, 2}, Case{{0, 0, 1280, 720}, 3}, Case{{100, 50, 1280, 720}, 3}, Case{{1920, 0, 3840, 2160}, 4}}) {
        SCOPED_TRACE(c.area.Width);
        const std::optional<TArea> box = overlay.LayOut(c.area);
        ASSERT_TRUE(box);
        // The margin is measured to the text; the box reaches one cell further on each side. For
        // the 1280 by 720 area at 100, 50 the scale is 3, so the box is 48 + 6 = 54 high and its
        // bottom lies at 770 - Margin + 3.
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
    // A copy of the cells, to hold against the box of the next layout.
    const std::vector<TArea> longer = overlay.Cells();
    // The processor time stays at one second, so the load falls to nothing over this period.
    overlay.Count(start + 3s);
    const std::optional<TArea> box = overlay.LayOut({0, 0, 640, 480});
    ASSERT_TRUE(box);
    // Guards the check below, which would prove little if the figures had not changed.
    ASSERT_NE(overlay.Cells(), longer) << "other figures";
    // A cell whose intersection with the box is the cell itself lies wholly inside it.
    for (const TArea& cell : longer) EXPECT_EQ(Intersection(cell, *box), cell);
}

} // namespace

// Monitors and window are given in the screen's coordinates, the expected areas relative to the
// window's top-left corner.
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
    // Compares the lists element by element, so the order of the areas counts too.
    EXPECT_TRUE(MonitorLayout::AnimationAreas(c.monitors, c.window) == c.areas);
}

// The two monitors share the edge at x = 1280 without overlapping, and differ in height, so part
// of their bounding rectangle is on neither.
const TArea LeftMonitor{0, 0, 1280, 1024};
const TArea RightMonitor{1280, 0, 1024, 768};

// AcrossTheSeam spans x 1000 to 1600 and y 100 to 900: the left monitor gets 1280 - 1000 = 280
// columns, the right one the other 320, but only 768 - 100 = 668 rows. Monitors that overlap merge
// into the rectangle around them, even through a third: in JoinedThroughAThird the strip from x 50
// to 350 links two that do not touch, giving 400 by 100. A window that meets just one monitor
// keeps its whole area, including what lies off the screen, as the last case shows.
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
    // Starts away from the origin, so mixing up positions on the screen with positions in the area
    // shows.
    const TArea area{3, 2, 40, 30};
    // Nothing covered, a hole in the middle, coverings reaching past the edges, two sharing some
    // rows, and the whole area. Within a set they must not overlap, or a pixel would be counted
    // twice and fail the test.
    const std::vector<std::vector<TArea>> coverings{
        {}, {{10, 5, 10, 10}}, {{0, 0, 20, 40}, {30, 10, 20, 5}}, {{5, 5, 10, 10}, {20, 8, 10, 10}}, {{3, 2, 40, 30}}};
    for (const std::vector<TArea>& covered : coverings) {
        std::vector<int> count(static_cast<std::size_t>(area.Width * area.Height), 0);
        // Counts each pixel of the rectangle that lies in the area, row by row: the pixel at 10, 5
        // is number (5 - 2) * 40 + (10 - 3) = 127. The bounds check keeps coverings that stick out
        // from writing outside the counts.
        const auto mark = [&](const TArea& rectangle) {
            for (int y = rectangle.Top; y < rectangle.Top + rectangle.Height; ++y)
                for (int x = rectangle.Left; x < rectangle.Left + rectangle.Width; ++x)
                    if (x >= area.Left && y >= area.Top && x < area.Left + area.Width && y < area.Top + area.Height)
                        ++count[static_cast<std::size_t>((y - area.Top) * area.Width + (x - area.Left))];
        };
        const std::vector<TArea> uncovered = MonitorLayout::Uncovered(area, covered);
        for (const TArea& rectangle : uncovered) {
            // An empty rectangle marks no pixel, so the counts alone would not reveal it.
            EXPECT_GT(rectangle.Width, 0);
            EXPECT_GT(rectangle.Height, 0);
            // Checked here because mark clips whatever sticks out at the sides, and the counts
            // would still come out right.
            EXPECT_GE(rectangle.Left, area.Left);
            EXPECT_LE(rectangle.Left + rectangle.Width, area.Left + area.Width);
            mark(rectangle);
        }
        for (const TArea& rectangle : covered) mark(rectangle);
        // A 0 is a gap left by both lists; a 2 is a pixel in two rectangles.
        EXPECT_TRUE(std::all_of(count.begin(), count.end(), [](int c) { return c == 1; })) << covered.size() << " covered";
    }
}
