/*
 * Checks bitmaps, random numbers, command-line reading and block enlargement, mostly through
 * tables of cases that one test body runs in turn. Two groups depend on state outside the test:
 * the random generator's seed, which a replay guard can hold still, and the process's output
 * streams, which are captured around a single reading. Enlarged areas are compared with the result
 * of a slow, plain loop, and scales and placements with the numbers in their tables.
 */
#include "platform/Bitmap.h"
#include "platform/CommandLine.h"
#include "platform/Enlarge.h"
#include "platform/Random.h"
#include "platform/testing/LiveBitmaps.h"
#include "platform/testing/ReplayRandomize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// The layer's core on its own: bitmaps, random numbers, the command line.
namespace {

TEST(Bitmap, PixelsReadBackWhatWasWrittenAndIgnoreWritesOutside)
{
    TBitmap bitmap(3, 2);
    bitmap.Canvas.Pixels[2][1] = 0x123456;
    bitmap.Canvas.Pixels[0][0] = 0xFFFFFF;
    // With three pixels to a row, an unchecked write to column 3 of row 0 would land at offset 3,
    // which is column 0 of row 1. The last check of this test looks at that very pixel.
    bitmap.Canvas.Pixels[3][0] = 0xABCDEF;
    bitmap.Canvas.Pixels[-1][1] = 0xABCDEF;
    EXPECT_EQ(static_cast<TColor>(bitmap.Canvas.Pixels[2][1]), 0x123456u);
    EXPECT_EQ(static_cast<TColor>(bitmap.Canvas.Pixels[0][0]), 0xFFFFFFu);
    EXPECT_EQ(static_cast<TColor>(bitmap.Canvas.Pixels[3][0]), clBlack);
    EXPECT_EQ(bitmap.ScanLine(1)[2], PixelOf(0x123456)) << "stored in row order, opaque";
    EXPECT_EQ(bitmap.ScanLine(0)[1], PixelOf(clBlack)) << "a new bitmap is black";
    EXPECT_EQ(bitmap.ScanLine(1)[0], PixelOf(clBlack));
}

// Every way out of a 3 x 2 bitmap, in each axis and both: reads black, writes ignored.
class PixelsOutside : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PixelsOutside, ReadBlackAndIgnoreWrites)
{
    const auto [x, y] = GetParam();
    TBitmap bitmap(3, 2);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) bitmap.Canvas.Pixels[column][row] = 0x102030;
    bitmap.Canvas.Pixels[x][y] = 0xABCDEF;
    EXPECT_EQ(static_cast<TColor>(bitmap.Canvas.Pixels[x][y]), clBlack);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(bitmap.ScanLine(row)[column], PixelOf(0x102030)) << "the write reached " << column << "," << row;
}

// Column and row each need their own check: (3, 0) has the combined offset 0 * 3 + 3 = 3, which is
// a real pixel of the next row. The two extremes of int are for index arithmetic that would
// overflow before it is compared.
INSTANTIATE_TEST_SUITE_P(EveryEdge, PixelsOutside,
                         ::testing::Values(std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, -1}, std::pair{0, 2},
                                           std::pair{2, 2}, std::pair{3, 1}, std::pair{-1, -1}, std::pair{3, 2},
                                           std::pair{std::numeric_limits<int>::min(), 0}, std::pair{0, std::numeric_limits<int>::max()}));

TEST(Bitmap, CountsLiveInstances)
{
    const int before = LiveBitmaps();
    {
        TBitmap a(1, 1), b(2, 2);
        EXPECT_EQ(LiveBitmaps(), before + 2);
    }
    EXPECT_EQ(LiveBitmaps(), before);
}

TEST(Random, StaysInRangeAndCoversItEvenly)
{
    // The fixed seed gives the same draws on every run, so the tolerance below either holds each
    // time or fails each time.
    RandSeed(7);
    for (const int range : {1, 3, 48, 200, 1 << 30}) {
        // There is one counter for each value up to range 200. The largest range is checked for
        // its bounds alone, and the test on range before the increment keeps its values from
        // indexing past the array.
        std::array<int, 200> hits{};
        for (int i = 0; i < 60000; ++i) {
            const int value = Random(range);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, range);
            if (range <= 200) ++hits[value];
        }
        if (range > 200) continue;
        const double expected = 60000.0 / range;
        // The tolerance is six square roots of the expected count, plus one. For range 200 that is
        // 60000 / 200 = 300 expected hits, give or take about 105; for range 1 every draw is 0 and
        // the count is exactly 60000.
        for (int v = 0; v < range; ++v) EXPECT_NEAR(hits[v], expected, 6 * std::sqrt(expected) + 1) << range << ":" << v;
    }
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
}

TEST(Random, RandomizeNeverRepeatsAndAReplayGuardReplaysUntilItEnds)
{
    // A set drops duplicates, so its size equals the number of rounds only if every sequence was
    // new. Four draws of 30 bits make 120 bits for each entry, which rules out chance repeats in
    // practice.
    std::set<std::array<int, 4>> sequences;
    for (int i = 0; i < 1000; ++i) {
        Randomize();
        sequences.insert({Random(1 << 30), Random(1 << 30), Random(1 << 30), Random(1 << 30)});
    }
    EXPECT_EQ(sequences.size(), 1000u) << "calls within the same millisecond still differ";

    const auto draws = [] {
        std::array<int, 6> values{};
        for (int& value : values) {
            Randomize();
            value = Random(1000000);
        }
        return values;
    };
    // The guard lives until this lambda returns, after the values are made. Each call therefore
    // replays from the same start, and the plain draws() at the end of the test runs with no guard
    // in place.
    const auto replay = [&] {
        const TReplayRandomize guard(99);
        return draws();
    };
    const auto first = replay();
    EXPECT_EQ(replay(), first);
    // A guard that simply set the same seed at each Randomize would pass the comparison above but
    // give six equal values here.
    EXPECT_NE(first[0], first[1]) << "each Randomize still starts a new sequence";
    EXPECT_NE(draws(), first) << "the clock seeds again once the guard is gone";
}

// A command line and what the program does with it, before any display.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> words;
    // Empty when the program should carry on, 0 when it has answered with help or its version, 2
    // when it refuses the command line.
    std::optional<int> status;
    const char* printed;  // what stdout (status 0) or stderr (status 2) must contain
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failure would show the case as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {
protected:
    // One option with a bounded number and one switch. The empty second field marks root as taking
    // no value, which the case giving it one relies on.
    static TProgramAbout About()
    {
        return {.Name = "viewer", .Version = "9.8.7", .Summary = "Shows things.", .Description = "Keys: Escape.\n",
                .Options = {{"delay", "MICROSECONDS", "pause between frames", TWholeNumbers{0, 1000, "microseconds"}},
                            {"root", "", "draw on the desktop"}}};
    }
};

TEST_P(CommandLine, IsAnsweredOrRefusedOrPassedOn)
{
    const CommandLineCase c = GetParam();
    std::vector<std::string> words{"viewer"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    // The pointers refer to the strings' own buffers, so they are collected only after the last
    // insertion: a vector that grows may move its strings and leave earlier pointers dangling.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    TCommandLine commandLine(About());
    // Only the reading is captured, and both captures end before the first check, since a failure
    // message written meanwhile would land in the captured text instead of the test's output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> status = commandLine.Read(static_cast<int>(words.size()), argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    // An empty status compares unequal to any number, so it falls through to the last branch,
    // where nothing may have been printed on either stream.
    if (status == 0) {
        EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        EXPECT_EQ(err, "");
    } else if (status == 2) {
        // rfind with position 0 can match only at the start, so the message must begin with the
        // program's name and a colon; help text, by contrast, may hold its words anywhere.
        EXPECT_EQ(err.rfind(std::string("viewer: ") + c.printed, 0), 0u) << err;
        EXPECT_EQ(out, "");
    } else {
        EXPECT_EQ(out + err, "");
    }
}

// Several cases pin down what counts as a value. A lone dash and -1 do, so -1 is refused for its
// range and not as missing, while --root and -- do not. Own options take a value apart or after an
// equals sign, toolkit options only apart. One dash works like two, as -root and --display show.
// In HelpAfterToolkitOptions, xcb has to be consumed with -platform, or it would count as a stray
// word.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    ::testing::Values(CommandLineCase{"Nothing", {}, std::nullopt, ""},
                      CommandLineCase{"Help", {"--help"}, 0, "Usage: viewer [OPTION]...\nShows things.\n\nKeys: Escape.\n"},
                      CommandLineCase{"ShortHelp", {"-h"}, 0, "Usage: viewer [OPTION]...\n"},
                      CommandLineCase{"HelpListsTheOwnOptions", {"--help"}, 0, "  --delay MICROSECONDS  pause between frames\n"},
                      CommandLineCase{"HelpNamesTheManual", {"--help"}, 0, "man 6 viewer"},
                      CommandLineCase{"Version", {"--version"}, 0, "viewer 9.8.7\n"},
                      CommandLineCase{"HelpAfterToolkitOptions", {"-platform", "xcb", "--help"}, 0, "Usage"},
                      CommandLineCase{"UnknownOption", {"--colour"}, 2, "unknown option '--colour'"},
                      CommandLineCase{"UnknownAfterAGoodOne", {"--root", "-x"}, 2, "unknown option '-x'"},
                      CommandLineCase{"StrayWord", {"file.png"}, 2, "unexpected argument 'file.png'"},
                      CommandLineCase{"MissingValue", {"--delay"}, 2, "option '--delay' needs a value"},
                      CommandLineCase{"NextOptionIsNoValue", {"--delay", "--root"}, 2, "option '--delay' needs a value, not '--root'\n"},
                      CommandLineCase{"EndOfOptionsIsNoValue", {"--delay", "--"}, 2, "option '--delay' needs a value, not '--'\n"},
                      CommandLineCase{"NextOptionIsNoToolkitValue", {"-display", "--root"}, 2, "option '-display' needs a value, not '--root'\n"},
                      CommandLineCase{"OneDashMayBeAValue", {"-display", "-", "-root"}, std::nullopt, ""},
                      CommandLineCase{"NegativeNumber", {"--delay", "-1"}, 2, "the delay must be 0..1000 microseconds, not '-1'\n"},
                      CommandLineCase{"NumberAboveItsRange", {"--delay", "1001"}, 2, "the delay must be 0..1000 microseconds, not '1001'"},
                      CommandLineCase{"NumberFollowedByMore", {"--delay=5ms"}, 2, "the delay must be 0..1000 microseconds, not '5ms'"},
                      CommandLineCase{"NumberEmpty", {"--delay="}, 2, "the delay must be 0..1000 microseconds, not ''"},
                      CommandLineCase{"NumberTooLongForAnyRange", {"--delay", "99999999999999999999"}, 2, "the delay must be"},
                      CommandLineCase{"NumbersAtBothEnds", {"--delay", "0", "--delay=1000"}, std::nullopt, ""},
                      CommandLineCase{"ValueForASwitch", {"--root=yes"}, 2, "option '--root=yes' takes no value"},
                      CommandLineCase{"ToolkitOptions", {"-platform", "offscreen", "--display", ":3", "-reverse"}, std::nullopt, ""},
                      CommandLineCase{"ToolkitValueAfterEquals", {"--display=:3"}, 2, "option '--display=:3' must have its value apart: '--display :3'"},
                      CommandLineCase{"OwnOptions", {"--delay", "500", "--root"}, std::nullopt, ""},
                      CommandLineCase{"EndOfOptions", {"--root", "--"}, std::nullopt, ""},
                      CommandLineCase{"WordAfterTheEndOfOptions", {"--", "--help"}, 2, "unexpected argument '--help'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineHelp, FitsInEightyColumnsAndKeepsEveryWordInOrder)
{
    const std::string summary = "Shows a great many things of every kind, with a summary long enough to need a second line.";
    const std::string description = "First paragraph, which goes on and on about what the program shows and how, well past "
                                    "the end of one line.\n\nSecond paragraph.";
    const std::string help = "what this option does, told at such length that it cannot fit on the line it begins";
    const TCommandLine commandLine({.Name = "viewer", .Summary = summary, .Description = description,
                                    .Options = {{"a-rather-long-option", "VALUE", help}}});
    const std::string text = commandLine.Help();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    const auto words = [](const std::string& of) {
        std::vector<std::string> found;
        std::istringstream in(of);
        for (std::string word; in >> word;) found.push_back(word);
        return found;
    };
    const std::vector<std::string> all = words(text);
    for (const std::string& expected : {summary + " " + description, "--a-rather-long-option VALUE " + help}) {
        const std::vector<std::string> wanted = words(expected);
        // The wanted words must appear as one unbroken run, so a word lost, repeated, split or
        // moved fails. The summary has to run straight on into the description.
        EXPECT_NE(std::search(all.begin(), all.end(), wanted.begin(), wanted.end()), all.end()) << expected << "\n" << text;
    }
    EXPECT_NE(text.find("line.\n\nSecond paragraph.\n"), std::string::npos) << "paragraphs stay apart\n" << text;
    // The 24 spaces match the text column in the help cases above, where two spaces, --delay, a
    // space, MICROSECONDS and two more spaces take 2 + 7 + 1 + 12 + 2 = 24.
    EXPECT_NE(text.find("\n                        "), std::string::npos) << "an option's text goes on in its column\n" << text;
}

TEST(CommandLineValues, AreWhatWasGiven)
{
    TCommandLine commandLine(
        {.Name = "viewer", .Options = {{"delay", "N", "", TWholeNumbers{0, 1000}}, {"root", "", ""}, {"window-id", "ID", ""}}});
    char a0[] = "viewer", a1[] = "--delay=250", a2[] = "-window-id", a3[] = "0x2a";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    ASSERT_EQ(commandLine.Read(4, argv), std::nullopt);
    EXPECT_EQ(commandLine.ValueOf("delay"), "250");
    EXPECT_EQ(commandLine.NumberOf("delay"), 250);
    EXPECT_EQ(commandLine.ValueOf("window-id"), "0x2a");
    EXPECT_FALSE(commandLine.Has("root"));
    EXPECT_EQ(commandLine.ValueOf("root"), std::nullopt);

    char b1[] = "-display", b2[] = ":7";
    char* toolkit[] = {a0, b1, b2, nullptr};
    ASSERT_EQ(commandLine.Read(3, toolkit), std::nullopt);
    EXPECT_EQ(commandLine.ValueOf("display"), ":7") << "the toolkit's values are known too";
    EXPECT_EQ(commandLine.NumberOf("delay"), std::nullopt) << "a second reading forgets the first";
}

} // namespace

// The enlargement into blocks, against the plain loop.
namespace {

// The plain way: the whole frame enlarged, then the area cut out of it.
std::vector<std::uint32_t> EnlargedArea(const std::vector<std::uint32_t>& native, int frameWidth, int frameHeight, int scale,
                                        int frameLeft, int frameTop, TArea area)
{
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(frameWidth) * scale * frameHeight * scale);
    // Integer division maps an enlarged pixel back to its source. At scale 3, pixel (7, 4) comes
    // from column 7 / 3 = 2 of row 4 / 3 = 1, which is index 1 * 21 + 2 = 23 in a frame 21 wide.
    for (int y = 0; y < frameHeight * scale; ++y)
        for (int x = 0; x < frameWidth * scale; ++x)
            whole[static_cast<std::size_t>(y) * frameWidth * scale + x] = native[(y / scale) * frameWidth + x / scale];
    std::vector<std::uint32_t> cut;
    // The area and the frame's corner share one coordinate system, so subtracting the corner gives
    // the place within the enlarged frame. Nothing here checks bounds: the area must lie wholly
    // inside that frame. With the corner at (10, 20) and the area at (13, 22), the cut starts at
    // column 3, row 2.
    for (int y = area.Top; y < area.Top + area.Height; ++y)
        for (int x = area.Left; x < area.Left + area.Width; ++x)
            cut.push_back(whole[static_cast<std::size_t>(y - frameTop) * frameWidth * scale + (x - frameLeft)]);
    return cut;
}

struct EnlargeCase {
    const char* name;
    int bitsPerPixel, scale, frameLeft, frameTop;
    TArea area;
};

void PrintTo(const EnlargeCase& c, std::ostream* out) { *out << c.name; }

class Enlargement : public ::testing::TestWithParam<std::tuple<EnlargeCase, TBlockVectors>> {};

// Three rows of eight source pixels and some over: the vectors' whole loads and what they leave.
constexpr int FrameWidth = 21;
constexpr int FrameHeight = 5;

TEST_P(Enlargement, GivesThePlainEnlargementOfTheArea)
{
    const auto& [c, vectors] = GetParam();
    if (vectors == TBlockVectors::Wide && WidestBlockVectors() != TBlockVectors::Wide) GTEST_SKIP() << "no AVX2 here";
    std::vector<std::uint32_t> native(FrameWidth * FrameHeight);
    // Each pixel gets its own value, so one taken from the wrong place is noticed. The highest is
    // 0x1000 + 104 * 0x111 = 32488, which fits in 16 bits, so the mask for that depth leaves the
    // pixels distinct.
    for (std::size_t i = 0; i < native.size(); ++i) native[i] = static_cast<std::uint32_t>(0x1000 + i * 0x111) & (c.bitsPerPixel == 16 ? 0xFFFF : 0xFFFFFFFF);
    const int bytesPerPixel = c.bitsPerPixel / 8;
    // Rounds a line up to whole groups of four bytes: 69 pixels of two bytes make 138, so (138 +
    // 3) / 4 * 4 = 140.
    const std::size_t bytesPerLine = (static_cast<std::size_t>(c.area.Width) * bytesPerPixel + 3) / 4 * 4;
    // One byte past the rows catches a write beyond them.
    std::vector<std::uint8_t> band(bytesPerLine * c.area.Height + 1, 0xAB);
    EnlargeInto(band.data(), bytesPerLine, native.data(), FrameWidth, c.bitsPerPixel, c.scale, c.frameLeft, c.frameTop, c.area, vectors);
    std::vector<std::uint32_t> got;
    for (int y = 0; y < c.area.Height; ++y)
        for (int x = 0; x < c.area.Width; ++x) {
            // Cleared first because at 16 bits the copy fills only two of its four bytes.
            std::uint32_t value = 0;
            std::memcpy(&value, band.data() + y * bytesPerLine + x * bytesPerPixel, bytesPerPixel);
            got.push_back(value);
        }
    EXPECT_EQ(got, EnlargedArea(native, FrameWidth, FrameHeight, c.scale, c.frameLeft, c.frameTop, c.area));
    EXPECT_EQ(band.back(), 0xAB);
}

// The whole frame at a scale.
EnlargeCase Whole(const char* name, int scale) { return {name, 32, scale, 0, 0, {0, 0, FrameWidth * scale, FrameHeight * scale}}; }

// The PartOfBlocks cases begin inside a block, so their first column and row show only the rest of
// it. At scale 5 the frame is 105 by 25, so OneColumn takes its last column, 104, and OneRow its
// last row, 24.
INSTANTIATE_TEST_SUITE_P(
    Areas, Enlargement,
    ::testing::Combine(::testing::Values(Whole("Whole2", 2), Whole("Whole3", 3), Whole("Whole4", 4), Whole("Whole5", 5),
                                         Whole("Whole6", 6), Whole("Whole7", 7), Whole("Whole8", 8), Whole("Whole9", 9),
                                         EnlargeCase{"Whole16", 16, 3, 0, 0, {0, 0, 63, 15}},
                                         EnlargeCase{"ScaleOne", 32, 1, 2, 1, {2, 1, 21, 5}},
                                         EnlargeCase{"PartOfBlocks32", 32, 4, 10, 20, {13, 22, 70, 9}},
                                         EnlargeCase{"PartOfBlocks16OddWidth", 16, 4, 10, 20, {11, 23, 69, 13}},
                                         EnlargeCase{"OneColumn", 32, 5, 0, 0, {104, 0, 1, 25}},
                                         EnlargeCase{"OneRow", 16, 5, 0, 0, {0, 24, 105, 1}}),
                       ::testing::Values(TBlockVectors::Wide, TBlockVectors::None)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == TBlockVectors::Wide ? "Wide" : "Plain");
    });

// The largest whole-number scale at which a frame fits an area.
struct ScaleCase {
    int frameWidth, frameHeight, windowWidth, windowHeight, scale;
};

void PrintTo(const ScaleCase& c, std::ostream* out)
{
    *out << c.frameWidth << "x" << c.frameHeight << " in " << c.windowWidth << "x" << c.windowHeight;
}

class Scales : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scales, AreTheLargestWholeNumberThatFits)
{
    const ScaleCase c = GetParam();
    EXPECT_EQ(ScaleToFit(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight), c.scale);
}

// The scale is the smaller of the two quotients: 640 / 200 = 3 and 480 / 200 = 2 give 2. It is
// held at 1 for a window smaller than the frame or with no size at all.
INSTANTIATE_TEST_SUITE_P(Windows, Scales,
                         ::testing::Values(ScaleCase{200, 200, 640, 480, 2}, ScaleCase{80, 60, 640, 480, 8},
                                           ScaleCase{80, 60, 421, 301, 5}, ScaleCase{200, 200, 1920, 1080, 5},
                                           ScaleCase{200, 200, 399, 1000, 1}, ScaleCase{200, 200, 100, 100, 1},
                                           ScaleCase{80, 60, 0, 0, 1}));

// Where the frame lies in an area: at the scale that fits, centred, half
// the space left over rounded toward zero, from the area's own corner.
struct PlacementCase {
    const char* name;
    int frameWidth, frameHeight;
    TArea area;
    TFramePlacement placement;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class Placements : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placements, CentreTheFrameAtTheScaleThatFits)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(CentredPlacement(c.frameWidth, c.frameHeight, c.area), c.placement);
}

// In SmoothIn640x480 the scale is 2, so (640 - 400) / 2 = 120 and (480 - 400) / 2 = 40.
// SecondMonitor adds the area's left edge: 1024 + (1280 - 1000) / 2 = 1164. A frame larger than
// its area starts outside it, at (150 - 200) / 2 = -25. In APixelShort, -1 / 2 is 0, so the frame
// stays at 10; rounding down would give 9.
INSTANTIATE_TEST_SUITE_P(
    Areas, Placements,
    ::testing::Values(PlacementCase{"SmoothIn640x480", 200, 200, {0, 0, 640, 480}, {2, 120, 40}},
                      PlacementCase{"FastIn1080p", 80, 60, {0, 0, 1920, 1080}, {18, 240, 0}},
                      PlacementCase{"SecondMonitor", 200, 200, {1024, 0, 1280, 1024}, {5, 1164, 12}},
                      PlacementCase{"OddSpaceLeftOver", 200, 200, {0, 0, 401, 403}, {2, 0, 1}},
                      PlacementCase{"SmallerThanTheFrame", 200, 200, {0, 0, 150, 120}, {1, -25, -40}},
                      PlacementCase{"APixelShort", 200, 200, {10, 10, 199, 199}, {1, 10, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
