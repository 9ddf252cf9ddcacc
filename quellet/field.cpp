#include "field.h"

#include "platform/Random.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace quellet {

TFastBlobs BlobSet{};
std::array<std::array<std::uint8_t, FieldHeight>, FieldWidth> FalloffTable{};

namespace {

// A copy of FalloffTable that RenderFrame reads: each table column laid out by
// signed horizontal offset -79..79, so that a blob's weights along one frame
// row are one contiguous run: the weight at column x of a blob at X sits at
// MirroredRows[dy][x - X + FieldWidth - 1]. BuildFalloffTable makes it from
// the table, right after filling the table, and nothing else writes either.
constexpr int MirroredWidth = 2 * FieldWidth - 1;
std::array<std::array<std::uint8_t, MirroredWidth>, FieldHeight> MirroredRows{};

// Turns a blob that has left the margin at either end of one axis back
// against that end, then advances it by one step.
void MoveAxis(std::int32_t& position, std::int32_t& velocity, int size)
{
    if (position + EdgeMargin > size) {
        velocity = -velocity;
        position = size - EdgeMargin;
    }
    if (position - EdgeMargin < 0) {
        velocity = -velocity;
        position = EdgeMargin;
    }
    position += velocity;
}

} // namespace

void BuildFalloffTable()
{
    for (int dy = 0; dy < FieldHeight; ++dy) {
        for (int dx = 0; dx < FieldWidth; ++dx) {
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            const double w = d >= FullWeightDistance ? FullWeightDistance / d : 1.0;
            FalloffTable[dx][dy] = static_cast<std::uint8_t>(std::lround(FullWeight * w));
        }
    }
    for (int dy = 0; dy < FieldHeight; ++dy)
        for (int k = 0; k < MirroredWidth; ++k) MirroredRows[dy][k] = FalloffTable[std::abs(k - (FieldWidth - 1))][dy];
}

void SeedBlobs() { SeedBlobs(BlobSet); }

void SeedBlobs(TFastBlobs& blobs)
{
    Randomize();
    for (TFastBlob& blob : blobs) {
        blob.X = Random(FieldWidth);
        blob.Y = Random(FieldHeight);
        blob.VX = Random(MaxSpeed) + 1;
        blob.VY = Random(MaxSpeed) + 1;
    }
}

std::uint8_t FieldSum(int x, int y)
{
    std::uint8_t sum = 0;
    for (const TFastBlob& blob : BlobSet) {
        // In 64 bits, so that no distance overflows.
        const std::int64_t dx = std::abs(std::int64_t{x} - blob.X);
        const std::int64_t dy = std::abs(std::int64_t{y} - blob.Y);
        if (dx >= FieldWidth || dy >= FieldHeight) throw std::invalid_argument("FieldSum: a blob is beyond the falloff table");
        sum = static_cast<std::uint8_t>(sum + FalloffTable[dx][dy]);
    }
    return sum;
}

TColor ColourOfSum(std::uint8_t sum, TDrawMode mode)
{
    const bool white = mode == TDrawMode::Solid ? sum > SolidThreshold : sum >= OutlineThreshold && sum <= SolidThreshold;
    return white ? clWhite : clBlack;
}

TColor PixelColourAt(int x, int y, TDrawMode mode) { return ColourOfSum(FieldSum(x, y), mode); }

void RenderFrame(TBitmap& frame, TDrawMode mode) { RenderFrame(frame, BlobSet, mode); }

void RenderFrame(TBitmap& frame, const TFastBlobs& blobs, TDrawMode mode)
{
    // The pixel of every sum in each mode, made once.
    static const auto pixelsOfSums = [] {
        std::array<std::array<TPixel, 256>, 2> pixels{};
        for (const TDrawMode each : {TDrawMode::Outline, TDrawMode::Solid})
            for (int sum = 0; sum < 256; ++sum)
                pixels[static_cast<int>(each)][sum] = PixelOf(ColourOfSum(static_cast<std::uint8_t>(sum), each));
        return pixels;
    }();
    const std::array<TPixel, 256>& pixelOfSum = pixelsOfSums[static_cast<int>(mode)];

    if (frame.Width() != FieldWidth || frame.Height() != FieldHeight) throw std::invalid_argument("RenderFrame: the frame must be 80 x 60");
    for (const TFastBlob& blob : blobs)
        if (blob.X < 0 || blob.X >= FieldWidth || blob.Y < 0 || blob.Y >= FieldHeight)
            throw std::invalid_argument("RenderFrame: a blob is outside the field");

    for (int y = 0; y < FieldHeight; ++y) {
        std::array<std::uint8_t, FieldWidth> sums{};
        for (const TFastBlob& blob : blobs) {
            const std::uint8_t* weights = MirroredRows[std::abs(y - blob.Y)].data() + (FieldWidth - 1 - blob.X);
            for (int x = 0; x < FieldWidth; ++x) sums[x] = static_cast<std::uint8_t>(sums[x] + weights[x]);
        }
        TPixel* row = frame.ScanLine(y);
        for (int x = 0; x < FieldWidth; ++x) row[x] = pixelOfSum[sums[x]];
    }
}

void MoveBlobs() { MoveBlobs(BlobSet); }

void MoveBlobs(TFastBlobs& blobs)
{
    for (TFastBlob& blob : blobs) {
        MoveAxis(blob.X, blob.VX, FieldWidth);
        MoveAxis(blob.Y, blob.VY, FieldHeight);
    }
}

} // namespace quellet
