/*
 * Checks the blob field in layers, each serving as the reference for the next. A table of known
 * contributions pins down ShadeAt, and ShadeAt then judges each pixel RenderFrame draws, through
 * each vector width the processor has. Seeding and moving are checked on the blobs' values, with a
 * replayed seed where the draws must repeat. The tests share the global BlobSet and leave it
 * changed, so each one sets or seeds it before relying on it. The last tests take the level
 * arithmetic and the drain into pixels on their own, without any blobs.
 */
#include "field.h"
#include "grey_levels.h"

#include "platform/Random.h"
#include "platform/testing/ReplayRandomize.h"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>

#include <limits>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>
#include <tuple>

using namespace orlume;

namespace {

// Far enough out to add nothing to any pixel, with a radius RenderFrame accepts. This holds only
// until MoveBlobs runs: an overhanging blob is put back at the edge, so parked blobs then enter
// the field.
constexpr TBlob FarAway{100000, 100000, 1, 1, MinRadius};

// Puts the given blobs first and parks the rest far outside the field.
void PlaceBlobs(std::initializer_list<TBlob> blobs)
{
    // The fill comes first because the copy overwrites only the leading blobs; without it, blobs
    // of an earlier test would still add their shade. The list must not be longer than BlobSet, as
    // the copy checks no bound.
    BlobSet.fill(FarAway);
    std::copy(blobs.begin(), blobs.end(), BlobSet.begin());
}

// The contribution is the value before wrapping, from 0 to 256, so it can exceed the largest grey
// level.
struct ContributionCase {
    int d;
    int contribution;
};

void PrintTo(const ContributionCase& c, std::ostream* out) { *out << "d=" << c.d << " g=" << c.contribution; }

class LoneBlobOfRadius20 : public ::testing::TestWithParam<ContributionCase> {};

// At the centre, 256 wraps to 96; at distance 1, 255 wraps to 95. The second pixel lies along the
// other axis and in the negative direction, so the distance must ignore both axis and sign.
TEST_P(LoneBlobOfRadius20, ShadeIsTheContributionAtThatDistanceWrappedAt160)
{
    const auto [d, contribution] = GetParam();
    PlaceBlobs({{100, 100, 1, 1, 20}});
    EXPECT_EQ(ShadeAt(100 + d, 100), contribution % GreyLevels);
    EXPECT_EQ(ShadeAt(100, 100 - d), contribution % GreyLevels);
}

// The values agree with 256 * (1 - d*d / (r*r))^2, rounded. For d = 10 and r = 20 that is 256 *
// 0.75^2 = 144. From the rim on, the contribution is 0; past it the bare formula would rise again,
// which d = 21 guards against.
INSTANTIATE_TEST_SUITE_P(DistanceZeroToRadius, LoneBlobOfRadius20,
                         ::testing::Values(ContributionCase{0, 256}, ContributionCase{1, 255}, ContributionCase{2, 251},
                                           ContributionCase{3, 245}, ContributionCase{4, 236}, ContributionCase{5, 225},
                                           ContributionCase{6, 212}, ContributionCase{7, 197}, ContributionCase{8, 181},
                                           ContributionCase{9, 163}, ContributionCase{10, 144}, ContributionCase{11, 125},
                                           ContributionCase{12, 105}, ContributionCase{13, 85}, ContributionCase{14, 67},
                                           ContributionCase{15, 49}, ContributionCase{16, 33}, ContributionCase{17, 20},
                                           ContributionCase{18, 9}, ContributionCase{19, 2}, ContributionCase{20, 0},
                                           ContributionCase{21, 0}),
                         [](const auto& info) { std::string name = "d";
                             return name.append(std::to_string(info.param.d)); });

TEST(ShadeAt, UsesTheRoundedDistance)
{
    PlaceBlobs({{100, 100, 1, 1, 20}});
    // sqrt(3^2 + 4^2) = 5 exactly; sqrt(2^2 + 19^2) = 19.10 rounds to 19;
    // sqrt(14^2 + 14^2) = 19.80 rounds to 20, the rim, which gives nothing.
    EXPECT_EQ(ShadeAt(103, 104), 225 % GreyLevels);
    EXPECT_EQ(ShadeAt(102, 119), 2);
    EXPECT_EQ(ShadeAt(114, 114), 0);
}

TEST(ShadeAt, SumsEveryBlobModulo160)
{
    PlaceBlobs({{50, 50, 1, 1, 30}});
    EXPECT_EQ(ShadeAt(50, 50), 96) << "a lone centre";
    EXPECT_EQ(ShadeAt(150, 150), 0) << "outside every blob";

    PlaceBlobs({{50, 50, 1, 1, 30}, {50, 50, 2, 3, 40}});
    EXPECT_EQ(ShadeAt(50, 50), 32) << "two centres: 512 mod 160";

    // The sum is 2048, which leaves 128. A total kept in a byte without wrapping at 160 would come
    // to 0, since 2048 is a multiple of 256.
    BlobSet.fill({7, 7, 1, 1, 63});
    EXPECT_EQ(ShadeAt(7, 7), (8 * 256) % GreyLevels) << "all eight centres";
}

constexpr TVectorWidth EveryWidth[] = {TVectorWidth::Wide, TVectorWidth::Narrow, TVectorWidth::None};

const char* NameOf(TVectorWidth width)
{
    return width == TVectorWidth::Wide ? "256-bit vectors" : width == TVectorWidth::Narrow ? "128-bit vectors" : "no vectors";
}

// Checks that the frame holds ShadeAt's grey, in all three channels, at every
// pixel, through every vector path this processor has.
void ExpectFrameMatchesShadeAt(const std::string& what)
{
    for (const TVectorWidth width : EveryWidth) {
        // The plain path is always present, so at least one comparison is made on any processor.
        if (!HasVectors(width)) continue;
        // A new bitmap for each width, so that pixels drawn by one path cannot hide what another
        // leaves out.
        TBitmap frame(FieldSize, FieldSize);
        RenderFrame(frame, width);
        // A failing ASSERT leaves only this function. A caller that loops has to look at
        // HasFatalFailure itself to stop.
        for (int y = 0; y < FieldSize; ++y)
            for (int x = 0; x < FieldSize; ++x)
                ASSERT_EQ(static_cast<TColor>(frame.Canvas.Pixels[x][y]), ShadeAt(x, y) * GreyStep)
                    << what << ", " << NameOf(width) << ", at " << x << "," << y;
    }
}

TEST(RenderFrame, MatchesShadeAtOnHardPlacements)
{
    BlobSet = {{{0, 0, 1, 1, 63}, {199, 0, 1, 1, 63}, {0, 199, 1, 1, 63}, {199, 199, 1, 1, 63},
                {-40, 100, 1, 1, 50}, {240, 100, 1, 1, 50}, {100, -60, 1, 1, 63}, {100, 262, 1, 1, 63}}};
    ExpectFrameMatchesShadeAt("discs overhanging every edge and corner");

    BlobSet.fill({100, 100, 1, 1, 63});
    ExpectFrameMatchesShadeAt("all eight on one pixel, radius 63");
    BlobSet.fill({57, 143, 1, 1, 16});
    ExpectFrameMatchesShadeAt("all eight on one pixel, radius 16");

    // Radii whose rim falls on the squares just beside a rounding boundary:
    // round(sqrt(n)) steps from k to k + 1 between n = k * k + k and the next.
    PlaceBlobs({{60, 60, 1, 1, 16}, {140, 60, 1, 1, 17}, {60, 140, 1, 1, 62}, {140, 140, 1, 1, 63}});
    // For k = 16 the boundary is n = 272: sqrt(272) = 16.49 rounds to 16, and sqrt(273) = 16.52
    // rounds to 17.
    ExpectFrameMatchesShadeAt("rims on rounding boundaries");
}

TEST(RenderFrame, RefusesAFrameOfAnotherSizeAndDrawsTheNextOneWhole)
{
    PlaceBlobs({{50, 50, 1, 1, 30}, {120, 90, 2, 1, 63}});
    // Each dimension is wrong once while the other is right, so a check of only one of them would
    // be caught.
    for (const auto& [width, height] : {std::pair{199, 200}, std::pair{200, 201}, std::pair{0, 0}}) {
        TBitmap wrong(width, height);
        EXPECT_THROW(RenderFrame(wrong), std::invalid_argument) << width << " x " << height;
    }
    // Anything a refused call left behind would show as a difference from ShadeAt. The second pass
    // catches what the first good frame might leave in turn.
    ExpectFrameMatchesShadeAt("after refused frames");
    ExpectFrameMatchesShadeAt("the frame after that");
}

TEST(RenderFrame, MatchesShadeAtOverManyRandomSets)
{
    constexpr std::uint64_t Seed = 2024;
    const TReplayRandomize replay(Seed);
    for (int set = 0; set < 300; ++set) {
        SeedBlobs();
        // Between 0 and 49 moves, so the frames include blobs that have bounced and overhang an
        // edge as well as fresh ones.
        for (int step = 0; step < set % 50; ++step) MoveBlobs();
        ExpectFrameMatchesShadeAt("random set " + std::to_string(set) + " of seed " + std::to_string(Seed));
        // Stops at the first set that differs; otherwise each later set would add a failure of its
        // own.
        if (HasFatalFailure()) return;
    }
}

// A blob placed anywhere at all: the frame shows exactly what ShadeAt gives.
struct PlacementCase {
    const char* name;
    int x, y, r;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class RenderFramePlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(RenderFramePlacement, IsDrawnExactly)
{
    const PlacementCase c = GetParam();
    // The second blob keeps part of the field shaded, so the comparison means something even when
    // the first is wholly outside.
    PlaceBlobs({{c.x, c.y, 1, 1, c.r}, {100, 100, 1, 1, 40}});
    ExpectFrameMatchesShadeAt(c.name);
}

// At these positions, adding or subtracting a radius in int would overflow, so the clipping has to
// cope with the whole range.
constexpr int Far = std::numeric_limits<int>::max();
constexpr int FarNegative = std::numeric_limits<int>::min();

// The field's columns and rows run from 0 to 199. At x = 262 with radius 63 the rim falls on
// column 199, and at 263 it misses. FarLeftButLevel is far off on one axis only, its row being
// inside the field.
INSTANTIATE_TEST_SUITE_P(
    AnyPosition, RenderFramePlacement,
    ::testing::Values(PlacementCase{"JustTouchingTheLeftEdge", -63, 100, 63}, PlacementCase{"JustOffTheLeftEdge", -64, 100, 63},
                      PlacementCase{"JustTouchingTheRightEdge", 262, 100, 63}, PlacementCase{"JustOffTheRightEdge", 263, 100, 63},
                      PlacementCase{"JustTouchingTheTop", 100, -16, 16}, PlacementCase{"JustOffTheBottom", 100, 216, 16},
                      PlacementCase{"FarthestRight", Far, Far, 63}, PlacementCase{"FarthestLeft", FarNegative, FarNegative, 63},
                      PlacementCase{"FarLeftButLevel", FarNegative, 100, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// Radii the fast path has no tables for: the frame is refused and left alone.
class RenderFrameRadius : public ::testing::TestWithParam<int> {};

TEST_P(RenderFrameRadius, IsRefusedWithTheFrameLeftAsItWas)
{
    const int radius = GetParam();
    // The good blob comes first, so a render that checked each radius only as it drew would
    // already have shaded (100, 100).
    PlaceBlobs({{100, 100, 1, 1, 40}, {60, 60, 1, 1, radius}});
    TBitmap frame(FieldSize, FieldSize);
    // A colour no grey level gives, so both drawing over it and clearing it would be noticed.
    frame.Canvas.Pixels[60][60] = 0x123456;
    EXPECT_THROW(RenderFrame(frame), std::invalid_argument);
    EXPECT_EQ(static_cast<TColor>(frame.Canvas.Pixels[60][60]), 0x123456u);
    EXPECT_EQ(static_cast<TColor>(frame.Canvas.Pixels[100][100]), clBlack);

    BlobSet[1].R = MinRadius;
    ExpectFrameMatchesShadeAt("the next frame, with the radius mended");
}

// The accepted radii are 16 to 63; 15 and 64 are their nearest neighbours outside.
INSTANTIATE_TEST_SUITE_P(OutsideTheTables, RenderFrameRadius, ::testing::Values(15, 64, 100, 0, -5, FarNegative, Far));

TEST(ShadeAt, AcceptsAnyPositiveRadiusAndNoOtherAddsAnything)
{
    // ShadeAt takes this radius although RenderFrame refuses it, so ShadeAt can be the reference
    // only for radii from 16 to 63.
    PlaceBlobs({{100, 100, 1, 1, 100}});
    EXPECT_EQ(ShadeAt(100, 100), 96) << "a centre gives 256 whatever the radius";
    EXPECT_EQ(ShadeAt(150, 100), 144) << "half the radius";
    PlaceBlobs({{100, 100, 1, 1, 1}});
    EXPECT_EQ(ShadeAt(100, 100), 96);
    EXPECT_EQ(ShadeAt(101, 100), 0) << "the rim";
    // The pixel asked for is the centre itself, where any positive radius would give 96.
    for (const int radius : {0, -1, FarNegative}) {
        PlaceBlobs({{100, 100, 1, 1, radius}});
        EXPECT_EQ(ShadeAt(100, 100), 0) << "radius " << radius;
    }
    // The distance is about 3.04e9, more than the radius of 2147483647. The squares sum to just
    // under 2^63, so they need 64-bit arithmetic.
    PlaceBlobs({{FarNegative, Far, 1, 1, Far}});
    EXPECT_EQ(ShadeAt(0, 0), 0) << "the rim is far off, and the pixel outside";
}

struct MoveCase {
    const char* name;
    int position, velocity, radius, steps;
    int expectedPosition, expectedVelocity;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class MoveBlobsAxis : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveBlobsAxis, BouncesBothAxesAlike)
{
    const MoveCase c = GetParam();
    const TBlob start{c.position, c.position, c.velocity, c.velocity, c.radius};
    PlaceBlobs({start});
    // The parked blobs move too and come into the field, but only the first blob is looked at.
    for (int i = 0; i < c.steps; ++i) MoveBlobs();
    EXPECT_EQ(BlobSet[0].X, c.expectedPosition);
    EXPECT_EQ(BlobSet[0].VX, c.expectedVelocity);
    EXPECT_EQ(BlobSet[0].Y, c.expectedPosition);
    EXPECT_EQ(BlobSet[0].VY, c.expectedVelocity);
}

// The edge test comes before the move. At 190 with radius 20 the blob reaches 210, so it is put at
// 180, turned, and moved to 178. Touching is not overhanging: 180 goes on to 182. The turn negates
// the velocity whatever its direction, so a blob at 5 moving inward is put at 20 and goes to 18,
// then is put at 20 again and goes to 22.
INSTANTIATE_TEST_SUITE_P(
    Edges, MoveBlobsAxis,
    ::testing::Values(MoveCase{"OverhangingFarEdgeTurnsBack", 190, 2, 20, 1, 178, -2},
                      MoveCase{"TouchingFarEdgeGoesOn", 180, 2, 20, 1, 182, 2},
                      MoveCase{"OverhangNextStepTurnsBack", 180, 2, 20, 2, 178, -2},
                      MoveCase{"SeededAtNearEdgeFirstStep", 5, 2, 20, 1, 18, -2},
                      MoveCase{"SeededAtNearEdgeSecondStep", 5, 2, 20, 2, 22, 2},
                      MoveCase{"SeededAtNearEdgeThirdStep", 5, 2, 20, 3, 24, 2},
                      MoveCase{"FreeInTheMiddle", 100, 3, 16, 10, 130, 3},
                      MoveCase{"TouchingNearEdgeGoesOn", 20, -3, 20, 1, 17, -3}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(MoveBlobs, MovesEveryBlobOnItsOwnAxes)
{
    // Blob 4 overhangs the top only, since 30 is less than its radius of 40, so its Y turns while
    // its X goes on. Blob 0's radius is below MinRadius, which moving does not mind.
    BlobSet = {{{10, 100, 1, -2, 8}, {100, 100, 3, 3, 16}, {100, 100, -1, 1, 16}, {60, 60, 2, 1, 16},
                {100, 30, 1, 1, 40}, {20, 180, 1, 1, 16}, {150, 150, -3, -3, 16}, {40, 40, 1, 2, 16}}};
    MoveBlobs();
    EXPECT_EQ(BlobSet[0].X, 11);
    EXPECT_EQ(BlobSet[0].Y, 98);
    EXPECT_EQ(BlobSet[4].X, 101);
    EXPECT_EQ(BlobSet[4].Y, 39) << "put back at its radius, turned, then advanced";
    EXPECT_EQ(BlobSet[4].VY, -1);
    EXPECT_EQ(BlobSet[6].X, 147);
}

// The draws' order is the contract: with the same seed, every blob's
// values, and so every frame, are the same as the order gives them.
TEST(SeedBlobs, DrawsEveryBlobInRangeMovingRightAndDown)
{
    constexpr std::uint64_t Seed = 19;
    const TReplayRandomize replay(Seed);
    SCOPED_TRACE("seed " + std::to_string(Seed));
    // The 2000 runs give 16000 draws for 200 columns, about 80 each, and the fixed seed makes the
    // outcome the same on each run.
    std::set<int> xs, radii, speeds;
    for (int run = 0; run < 2000; ++run) {
        SeedBlobs();
        for (const TBlob& blob : BlobSet) {
            ASSERT_GE(blob.X, 0);
            ASSERT_LT(blob.X, FieldSize);
            ASSERT_GE(blob.Y, 0);
            ASSERT_LT(blob.Y, FieldSize);
            ASSERT_GE(blob.R, MinRadius);
            ASSERT_LE(blob.R, MaxRadius);
            ASSERT_GE(blob.VX, 1);
            ASSERT_LE(blob.VX, MaxSpeed);
            ASSERT_GE(blob.VY, 1);
            ASSERT_LE(blob.VY, MaxSpeed);
            xs.insert(blob.X);
            radii.insert(blob.R);
            speeds.insert(blob.VY);
        }
    }
    EXPECT_EQ(xs.size(), 200u) << "every column is reachable";
    EXPECT_EQ(radii.size(), 48u) << "every radius is reachable";
    EXPECT_EQ(speeds.size(), 3u);
}

TEST(SeedBlobs, DrawsPositionRadiusThenVelocitiesPerBlob)
{
    // The first replay ends with the lambda, before the second begins with the same seed; the
    // blobs are returned as a copy.
    const auto seeded = [] {
        const TReplayRandomize replay(42);
        SeedBlobs();
        return BlobSet;
    }();
    const TReplayRandomize replay(42);
    // Starts the sequence over, so the draws below repeat those SeedBlobs made.
    Randomize();
    // Each Random call advances the shared sequence, so these lines must stay in the order
    // SeedBlobs draws; swapping two would shift the values compared.
    for (const TBlob& blob : seeded) {
        EXPECT_EQ(blob.X, Random(200));
        EXPECT_EQ(blob.Y, Random(200));
        EXPECT_EQ(blob.R, Random(48) + 16);
        EXPECT_EQ(blob.VX, Random(3) + 1);
        EXPECT_EQ(blob.VY, Random(3) + 1);
    }
}

TEST(SeedBlobs, TwoSeedingsGiveUnrelatedSets)
{
    SeedBlobs();
    const auto first = BlobSet;
    SeedBlobs();
    int same = 0;
    // A blob counts as the same only if position and radius all match, a chance of 1 in 200 * 200
    // * 48 = 1920000. One coincidence is allowed.
    for (int i = 0; i < BlobCount; ++i)
        same += std::tie(first[i].X, first[i].Y, first[i].R) == std::tie(BlobSet[i].X, BlobSet[i].Y, BlobSet[i].R);
    EXPECT_LT(same, 2);
}

// Whether the kernel lists the flag on /proc/cpuinfo's first "flags" line.
bool KernelListsProcessorFlag(const std::string& flag)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        // Matches only at the start of the line.
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        // Compares whole words, so a longer flag that merely contains the name does not count.
        for (std::string word; words >> word;)
            if (word == flag) return true;
        return false;
    }
    return false;
}

// The widths are the ones the kernel says the processor has; a width it
// lacks (on a processor without AVX2, say) is refused.
TEST(VectorWidths, AreTheOnesTheKernelListsAndOthersAreRefused)
{
#if PLATFORM_X86_VECTORS
    EXPECT_EQ(HasVectors(TVectorWidth::Wide), KernelListsProcessorFlag("avx2"));
    EXPECT_EQ(HasVectors(TVectorWidth::Narrow), KernelListsProcessorFlag("sse2"));
#else
    EXPECT_EQ(WidestVectors(), TVectorWidth::None);
#endif
    EXPECT_TRUE(HasVectors(TVectorWidth::None));
    // On a processor that has each width, this loop checks nothing.
    for (const TVectorWidth width : EveryWidth) {
        if (HasVectors(width)) continue;
        TBitmap frame(FieldSize, FieldSize);
        EXPECT_THROW(RenderFrame(frame, width), std::invalid_argument) << NameOf(width);
    }
}

} // namespace

namespace {

// The largest sum, 159 + 159 = 318, does not fit in a byte: cut to eight bits it would be 62,
// while the right level is 158.
TEST(AddLevel, IsTheSumModulo160ForEveryPairOfLevels)
{
    for (int level = 0; level < GreyLevels; ++level)
        for (int contribution = 0; contribution < GreyLevels; ++contribution)
            ASSERT_EQ(AddLevel(static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(contribution)),
                      (level + contribution) % GreyLevels)
                << level << " + " << contribution;
}

struct DrainCase {
    const char* name;
    TVectorWidth vectors;
    int width;
};

// The names hold spaces and commas, which a test name may not, so they reach the output through
// here and the suite is left with numbered tests.
void PrintTo(const DrainCase& c, std::ostream* out) { *out << c.name; }

class DrainLevelsToGreysCase : public ::testing::TestWithParam<DrainCase> {};

TEST_P(DrainLevelsToGreysCase, GivesTheLevelInEveryChannelAndClearsExactlyTheLevelsItRead)
{
    // Two rows of every level, each row followed by a margin the drain must leave alone.
    const DrainCase c = GetParam();
    constexpr int Rows = 2;
    constexpr int Margin = 9;
    const int stride = c.width + Margin;
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(Rows) * stride);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i % GreyLevels);
    // The drain clears what it reads, so the expected greys must come from a copy.
    const std::vector<std::uint8_t> original = levels;
    if (!HasVectors(c.vectors)) GTEST_SKIP() << "this processor has no such vectors";
    TBitmap frame(c.width, Rows);
    DrainLevelsToGreys(levels.data(), stride, frame, c.vectors);
    for (int y = 0; y < Rows; ++y) {
        for (int x = 0; x < c.width; ++x) {
            ASSERT_EQ(frame.ScanLine(y)[x], GreyPixel(original[y * stride + x])) << x << "," << y;
            ASSERT_EQ(levels[y * stride + x], 0) << "left level " << x << "," << y << " standing";
        }
        // A path that rounded the width up to a whole vector would clear levels here.
        for (int x = c.width; x < stride; ++x) ASSERT_EQ(levels[y * stride + x], original[y * stride + x]) << "cleared margin " << x;
    }
}

// Widths that end inside a vector's worth of pixels as well as on one, through every path.
INSTANTIATE_TEST_SUITE_P(
    EveryPath, DrainLevelsToGreysCase,
    ::testing::Values(DrainCase{"wide, 200 wide", TVectorWidth::Wide, 200}, DrainCase{"wide, 320 wide", TVectorWidth::Wide, 320},
                      DrainCase{"wide, 31 wide", TVectorWidth::Wide, 31}, DrainCase{"wide, 16 wide", TVectorWidth::Wide, 16},
                      DrainCase{"wide, 7 wide", TVectorWidth::Wide, 7}, DrainCase{"narrow, 200 wide", TVectorWidth::Narrow, 200},
                      DrainCase{"narrow, 15 wide", TVectorWidth::Narrow, 15}, DrainCase{"plain, 200 wide", TVectorWidth::None, 200},
                      DrainCase{"plain, 1 wide", TVectorWidth::None, 1}));

} // namespace
