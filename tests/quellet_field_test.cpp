/*
 * Checks a field in which eight moving blobs each add a weight, looked up by column and row
 * distance, to a pixel's byte-sized sum, and thresholds on that sum pick the colour. The weight
 * table and BlobSet are globals shared by the functions under test: the table has to be built
 * before a sum is taken, and a test fills or seeds BlobSet before it moves or draws. Sums, motion
 * and seeding are checked against fixed numbers, and whole frames against the answer for each
 * single pixel.
 */
#include "field.h"

#include "platform/Random.h"
#include "platform/testing/ReplayRandomize.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>
#include <set>

using namespace quellet;

namespace {

class FastField : public ::testing::Test {
protected:
    // Builds the table before each test that needs it, so any of them can be run alone or in any
    // order.
    void SetUp() override { BuildFalloffTable(); }
};

struct TableEntry {
    int dx, dy, weight;
};

void PrintTo(const TableEntry& e, std::ostream* out) { *out << "[" << e.dx << "][" << e.dy << "]=" << e.weight; }

class FalloffSample : public FastField, public ::testing::WithParamInterface<TableEntry> {};

TEST_P(FalloffSample, HoldsItsWeight)
{
    const auto [dx, dy, weight] = GetParam();
    EXPECT_EQ(FalloffTable[dx][dy], weight);
}

// The samples follow 256 divided by the distance, rounded to the nearest whole number and held at
// 64. [6][0] is 42.7, so 43; [3][3] is 256 / 4.24 = 60.3, so 60; [3][0] would be 85 and is held at
// 64.
INSTANTIATE_TEST_SUITE_P(Samples, FalloffSample,
                         ::testing::Values(TableEntry{0, 0, 64}, TableEntry{3, 0, 64}, TableEntry{4, 0, 64},
                                           TableEntry{3, 3, 60}, TableEntry{5, 0, 51}, TableEntry{6, 0, 43},
                                           TableEntry{8, 0, 32}, TableEntry{10, 0, 26}, TableEntry{16, 0, 16},
                                           TableEntry{32, 0, 8}, TableEntry{40, 30, 5}, TableEntry{64, 0, 4},
                                           TableEntry{0, 59, 4}, TableEntry{79, 0, 3}, TableEntry{79, 59, 3}),
                         [](const auto& info) {
                             std::string name = "dx";
                             return name.append(std::to_string(info.param.dx)).append("dy").append(std::to_string(info.param.dy));
                         });

TEST_F(FastField, TableStaysBetween3And64)
{
    for (const auto& column : FalloffTable)
        for (const std::uint8_t weight : column) {
            ASSERT_GE(weight, 3);
            ASSERT_LE(weight, 64);
        }
}

struct SumCase {
    int sum;
    TDrawMode mode;
    TColor colour;
};

void PrintTo(const SumCase& c, std::ostream* out)
{
    *out << c.sum << (c.mode == TDrawMode::Solid ? " solid" : " outline");
}

class Thresholds : public ::testing::TestWithParam<SumCase> {};

TEST_P(Thresholds, ClassifyTheSum)
{
    const auto [sum, mode, colour] = GetParam();
    EXPECT_EQ(ColourOfSum(static_cast<std::uint8_t>(sum), mode), colour);
}

// The two modes light ranges that meet without overlapping: outline is white from 80 to 96, solid
// from 97 up. Sum 96 is thus white in outline and black in solid, and 97 the reverse.
INSTANTIATE_TEST_SUITE_P(
    BothModes, Thresholds,
    ::testing::Values(SumCase{79, TDrawMode::Outline, clBlack}, SumCase{80, TDrawMode::Outline, clWhite},
                      SumCase{96, TDrawMode::Outline, clWhite}, SumCase{97, TDrawMode::Outline, clBlack},
                      SumCase{255, TDrawMode::Outline, clBlack}, SumCase{0, TDrawMode::Outline, clBlack},
                      SumCase{96, TDrawMode::Solid, clBlack}, SumCase{97, TDrawMode::Solid, clWhite},
                      SumCase{255, TDrawMode::Solid, clWhite}, SumCase{0, TDrawMode::Solid, clBlack},
                      SumCase{80, TDrawMode::Solid, clBlack}));

// Eight blobs placed so that pixel (0, 0) gets a known sum, from the table's
// sample weights: [0][0] = 64, [5][0] = 51, [6][0] = 43, [8][0] = 32,
// [16][0] = 16, [32][0] = 8, [40][30] = 5, [64][0] = 4, [79][0] = [79][59] = 3.
struct PlacedSumCase {
    const char* name;
    std::array<TFastBlob, BlobCount> blobs;
    int sum;
    TColor solid, outline;
};

void PrintTo(const PlacedSumCase& c, std::ostream* out) { *out << c.name; }

constexpr TFastBlob At(int x, int y) { return {x, y, 1, 1}; }

class PlacedSums : public FastField, public ::testing::WithParamInterface<PlacedSumCase> {};

TEST_P(PlacedSums, GiveTheirSumAndItsColourInBothModes)
{
    const PlacedSumCase c = GetParam();
    BlobSet = c.blobs;
    EXPECT_EQ(FieldSum(0, 0), c.sum);
    EXPECT_EQ(PixelColourAt(0, 0, TDrawMode::Solid), c.solid);
    EXPECT_EQ(PixelColourAt(0, 0, TDrawMode::Outline), c.outline);
    TBitmap frame(FieldWidth, FieldHeight);
    // Both modes draw into the same bitmap, so the second call must overwrite whatever the first
    // left.
    RenderFrame(frame, TDrawMode::Solid);
    EXPECT_EQ(static_cast<TColor>(frame.Canvas.Pixels[0][0]), c.solid);
    RenderFrame(frame, TDrawMode::Outline);
    EXPECT_EQ(static_cast<TColor>(frame.Canvas.Pixels[0][0]), c.outline);
}

// JustBelowTheOutline adds 43 + 16 + 4 + 4 + 3 + 3 + 3 + 3 = 79, and swapping one 3 for a 4 gives
// 80 in the next case. A byte holds the sum, so eight weights of 64 make 512 and eight of 32 make
// 256, and both come out as 0, which is black in either mode.
INSTANTIATE_TEST_SUITE_P(
    AtTheThresholds, PlacedSums,
    ::testing::Values(
        PlacedSumCase{"JustBelowTheOutline",
                      {At(6, 0), At(16, 0), At(64, 0), At(64, 0), At(79, 0), At(79, 0), At(79, 59), At(79, 59)}, 79, clBlack, clBlack},
        PlacedSumCase{"TheOutlinesLowerEdge",
                      {At(6, 0), At(16, 0), At(64, 0), At(64, 0), At(64, 0), At(79, 0), At(79, 0), At(79, 59)}, 80, clBlack, clWhite},
        PlacedSumCase{"TheOutlinesUpperEdge",
                      {At(5, 0), At(16, 0), At(32, 0), At(40, 30), At(64, 0), At(64, 0), At(64, 0), At(64, 0)}, 96, clBlack, clWhite},
        PlacedSumCase{"JustInsideAShape",
                      {At(0, 0), At(32, 0), At(40, 30), At(64, 0), At(64, 0), At(64, 0), At(64, 0), At(64, 0)}, 97, clWhite, clBlack},
        PlacedSumCase{"TheHighestSum",
                      {At(0, 0), At(0, 0), At(0, 0), At(8, 0), At(16, 0), At(32, 0), At(64, 0), At(79, 0)}, 255, clWhite, clBlack},
        PlacedSumCase{"AllEightOnThePixelWrapToZero",
                      {At(0, 0), At(0, 0), At(0, 0), At(0, 0), At(0, 0), At(0, 0), At(0, 0), At(0, 0)}, 0, clBlack, clBlack},
        PlacedSumCase{"EightAtDistanceEightWrapToZero",
                      {At(8, 0), At(8, 0), At(8, 0), At(8, 0), At(8, 0), At(8, 0), At(8, 0), At(8, 0)}, 0, clBlack, clBlack}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    bool vertical;
    int position, velocity, steps;
    int expectedPosition, expectedVelocity;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class Motion : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Motion, BouncesAtTheMargins)
{
    const MoveCase c = GetParam();
    // The axis not under test starts mid-field at speed 1, far enough from the margins that one or
    // two steps cannot turn it.
    const TFastBlob start = c.vertical ? TFastBlob{40, c.position, 1, c.velocity} : TFastBlob{c.position, 30, c.velocity, 1};
    BlobSet.fill(start);
    for (int i = 0; i < c.steps; ++i) MoveBlobs();
    for (const TFastBlob& blob : BlobSet) {
        EXPECT_EQ(c.vertical ? blob.Y : blob.X, c.expectedPosition);
        EXPECT_EQ(c.vertical ? blob.VY : blob.VX, c.expectedVelocity);
    }
}

// Each step looks at the margins, 4 and 76 across, 4 and 56 down, before it moves. A centre beyond
// one is put back on it with its velocity reversed, then moved: 77 becomes 76 and, at -2, 74. A
// centre exactly on a margin moves on, so 76 at speed 3 reaches 79. One seeded at 0 with speed 2
// turns outward first, 4 - 2 = 2, and inward at the next step, 4 + 2 = 6.
INSTANTIATE_TEST_SUITE_P(Edges, Motion,
                         ::testing::Values(MoveCase{"PastTheRightMargin", false, 77, 2, 1, 74, -2},
                                           MoveCase{"OnTheLeftMargin", false, 4, -3, 1, 1, -3},
                                           MoveCase{"PastTheLeftMarginNextStep", false, 4, -3, 2, 7, 3},
                                           MoveCase{"SeededAtZeroFirstStep", false, 0, 2, 1, 2, -2},
                                           MoveCase{"SeededAtZeroSecondStep", false, 0, 2, 2, 6, 2},
                                           MoveCase{"OnTheRightMargin", false, 76, 3, 1, 79, 3},
                                           MoveCase{"PastTheBottomMargin", true, 58, 3, 1, 53, -3},
                                           MoveCase{"OnTheBottomMargin", true, 56, 3, 1, 59, 3},
                                           MoveCase{"SeededAtTheTopFirstStep", true, 0, 1, 1, 3, -1},
                                           MoveCase{"SeededAtTheTopSecondStep", true, 0, 1, 2, 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FastField, SeedingAndMotionKeepEveryCentreInsideTheTable)
{
    constexpr std::uint64_t Seed = 61;
    const TReplayRandomize replay(Seed);
    SCOPED_TRACE("seed " + std::to_string(Seed));
    // Gathers the starting places. 300 runs of eight blobs give 2400 draws, about 30 for each
    // column and 40 for each row, enough for every one to turn up.
    std::set<int> xs, ys;
    for (int run = 0; run < 300; ++run) {
        SeedBlobs();
        for (const TFastBlob& blob : BlobSet) {
            ASSERT_TRUE(blob.X >= 0 && blob.X < FieldWidth && blob.Y >= 0 && blob.Y < FieldHeight);
            ASSERT_TRUE(blob.VX >= 1 && blob.VX <= MaxSpeed && blob.VY >= 1 && blob.VY <= MaxSpeed);
            xs.insert(blob.X);
            ys.insert(blob.Y);
        }
        for (int step = 0; step < 500; ++step) {
            MoveBlobs();
            // After a step the lowest place is 1, not 0, since a centre on margin 4 moves out by 3
            // at most. Staying inside the field keeps each distance to a pixel within the 80 by 60
            // table.
            for (const TFastBlob& blob : BlobSet)
                ASSERT_TRUE(blob.X >= 1 && blob.X < FieldWidth && blob.Y >= 1 && blob.Y < FieldHeight)
                    << blob.X << "," << blob.Y;
        }
    }
    EXPECT_EQ(xs.size(), 80u);
    EXPECT_EQ(ys.size(), 60u);
}

// The draws' order is the contract: with the same seed, every blob's
// values, and so every frame, are the same as the order gives them.
TEST(FastSeed, DrawsPositionThenVelocitiesPerBlob)
{
    const auto seeded = [] {
        const TReplayRandomize replay(5);
        SeedBlobs();
        return BlobSet;
    }();
    const TReplayRandomize replay(5);
    // Stands for the single Randomize that SeedBlobs makes before its first draw. Each check below
    // then uses up one draw, so the lines must keep the order X, Y, VX, VY.
    Randomize();
    for (const TFastBlob& blob : seeded) {
        EXPECT_EQ(blob.X, Random(80));
        EXPECT_EQ(blob.Y, Random(60));
        EXPECT_EQ(blob.VX, Random(3) + 1);
        EXPECT_EQ(blob.VY, Random(3) + 1);
    }
}

TEST_F(FastField, RenderFrameMatchesPixelColourAtOverManySets)
{
    // The copy of the table that RenderFrame reads agrees with the table that PixelColourAt reads.
    constexpr std::uint64_t Seed = 37;
    const TReplayRandomize replay(Seed);
    SCOPED_TRACE("seed " + std::to_string(Seed));
    TBitmap frame(FieldWidth, FieldHeight);
    for (int set = 0; set < 200; ++set) {
        SeedBlobs();
        for (int step = 0; step < set % 37; ++step) MoveBlobs();
        // All blobs in one corner, then in the opposite one: the pixel distances then run over the
        // whole table, up to [79][59], in both directions.
        if (set == 0) BlobSet.fill({0, 0, 1, 1});
        if (set == 1) BlobSet.fill({79, 59, 1, 1});
        for (const TDrawMode mode : {TDrawMode::Outline, TDrawMode::Solid}) {
            RenderFrame(frame, mode);
            for (int y = 0; y < FieldHeight; ++y)
                for (int x = 0; x < FieldWidth; ++x)
                    ASSERT_EQ(static_cast<TColor>(frame.Canvas.Pixels[x][y]), PixelColourAt(x, y, mode))
                        << "set " << set << " at " << x << "," << y;
        }
    }
}

// Frames of another size, and blobs outside the field, are refused and the frame left alone.
struct RefusalCase {
    const char* name;
    int width, height;
    TFastBlob blob;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RenderFrameRefuses : public FastField, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RenderFrameRefuses, WithTheFrameLeftAsItWas)
{
    const RefusalCase c = GetParam();
    BlobSet.fill({40, 30, 1, 1});
    // One odd blob among seven good ones, and not the first, so a check of BlobSet[0] alone would
    // not do.
    BlobSet[3] = c.blob;
    TBitmap frame(c.width, c.height);
    frame.Canvas.Pixels[0][0] = 0x123456;
    for (const TDrawMode mode : {TDrawMode::Outline, TDrawMode::Solid}) EXPECT_THROW(RenderFrame(frame, mode), std::invalid_argument);
    const TColor expected = c.width > 0 && c.height > 0 ? 0x123456u : clBlack;
    EXPECT_EQ(static_cast<TColor>(frame.Canvas.Pixels[0][0]), expected) << "an empty frame reads black";
}

constexpr int Far = std::numeric_limits<int>::max();
// 0 minus the lowest int does not fit an int, so a blob this far off has to be refused without
// relying on a plain subtraction.
constexpr int FarNegative = std::numeric_limits<int>::min();
constexpr TFastBlob Inside{40, 30, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    SizesAndPositions, RenderFrameRefuses,
    ::testing::Values(RefusalCase{"Smaller", 40, 30, Inside}, RefusalCase{"Larger", 160, 120, Inside},
                      RefusalCase{"OneRowMore", 80, 61, Inside}, RefusalCase{"OneColumnLess", 79, 60, Inside},
                      RefusalCase{"Empty", 0, 0, Inside}, RefusalCase{"LeftOfTheField", 80, 60, {-1, 30, 1, 1}},
                      RefusalCase{"RightOfTheField", 80, 60, {80, 30, 1, 1}}, RefusalCase{"AboveTheField", 80, 60, {40, -1, 1, 1}},
                      RefusalCase{"BelowTheField", 80, 60, {40, 60, 1, 1}},
                      RefusalCase{"FarOff", 80, 60, {FarNegative, Far, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FastField, FieldSumRefusesOnlyALookupBeyondTheTable)
{
    BlobSet.fill({40, 30, 1, 1});
    BlobSet[0] = {-1, 0, 1, 1};
    // Blob 0 is 78 - (-1) = 79 columns and 59 rows away, the table's last entry; the other seven
    // are 38 and 29 away. The cast wraps the expected value as the byte sum wraps. RenderFrame
    // would refuse this same blob, as it demands centres on the field.
    EXPECT_EQ(FieldSum(78, 59), static_cast<std::uint8_t>(FalloffTable[79][59] + 7 * FalloffTable[38][29]))
        << "79 columns and 59 rows away is still in the table";
    EXPECT_THROW(FieldSum(79, 0), std::invalid_argument);
    EXPECT_THROW(PixelColourAt(79, 0, TDrawMode::Solid), std::invalid_argument);
    BlobSet[0] = {FarNegative, Far, 1, 1};
    EXPECT_THROW(FieldSum(0, 0), std::invalid_argument);
    // Here the blob is on the field and the pixel is not; 79 - (-1) = 80 is one past the last
    // column, while the seven blobs at column 40 are only 41 away.
    BlobSet[0] = {79, 59, 1, 1};
    EXPECT_THROW(FieldSum(-1, 0), std::invalid_argument) << "a pixel off the field, too far from a blob";
}

} // namespace
