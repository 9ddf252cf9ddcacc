#include "field.h"

#include "platform/Random.h"

#include <algorithm>
#include <cmath>

std::array<TBlob, BlobCount> BlobSet{};

namespace {

// The largest squared distance from a centre whose rounded root is still at
// most MaxRadius: round(sqrt(n)) <= r exactly when n <= r * r + r.
constexpr int MaxReach = MaxRadius * MaxRadius + MaxRadius;
// The largest sum of contributions, all eight blobs at full strength.
constexpr int MaxSum = BlobCount * FullContribution;

int RoundedDistance(int squaredDistance)
{
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(squaredDistance))));
}

// A blob's contribution at rounded distance d within its radius r.
int Contribution(int d, int r)
{
    const double t = static_cast<double>(d) / r;
    const double falloff = 1.0 - t * t;
    return static_cast<int>(std::lround(FullContribution * falloff * falloff));
}

// Everything a frame needs that depends on no blob's place: the rounded root
// of every squared distance inside the largest disc, each radius's
// contribution by rounded distance, and the pixel of every possible sum.
struct ShadeTables {
    std::array<std::uint8_t, MaxReach + 1> roundedRoot;
    std::array<std::array<std::uint16_t, MaxRadius + 1>, MaxRadius + 1> contribution;
    std::array<TPixel, MaxSum + 1> pixelOfSum;

    ShadeTables()
    {
        for (int n = 0; n <= MaxReach; ++n) roundedRoot[n] = static_cast<std::uint8_t>(RoundedDistance(n));
        for (int r = MinRadius; r <= MaxRadius; ++r)
            for (int d = 0; d <= r; ++d) contribution[r][d] = static_cast<std::uint16_t>(Contribution(d, r));
        for (int sum = 0; sum <= MaxSum; ++sum) pixelOfSum[sum] = PixelOf((sum % GreyLevels) * GreyStep);
    }
};

const ShadeTables& Tables()
{
    static const ShadeTables tables;
    return tables;
}

// The largest integer whose square is at most n.
int FloorRoot(int n)
{
    int root = static_cast<int>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) --root;
    while ((root + 1) * (root + 1) <= n) ++root;
    return root;
}

// Adds one blob's contributions into the sums, row by row, over just the
// span of each row that lies inside its disc and inside the field.
void StampBlob(const TBlob& blob, std::uint16_t* sums)
{
    const ShadeTables& tables = Tables();
    const int reach = blob.R * blob.R + blob.R;
    const std::uint16_t* contribution = tables.contribution[blob.R].data();
    const int top = std::max(0, blob.Y - blob.R);
    const int bottom = std::min(FieldSize - 1, blob.Y + blob.R);
    for (int y = top; y <= bottom; ++y) {
        const int dy = y - blob.Y;
        const int halfSpan = FloorRoot(reach - dy * dy);
        const int left = std::max(0, blob.X - halfSpan);
        const int right = std::min(FieldSize - 1, blob.X + halfSpan);
        const std::uint8_t* rootOfRow = tables.roundedRoot.data() + dy * dy;
        std::uint16_t* row = sums + y * FieldSize;
        for (int x = left; x <= right; ++x) {
            const int dx = x - blob.X;
            row[x] = static_cast<std::uint16_t>(row[x] + contribution[rootOfRow[dx * dx]]);
        }
    }
}

// Reverses a blob that overhangs either end of one axis and puts it back
// against that end, then advances it by one step.
void MoveAxis(std::int32_t& position, std::int32_t& velocity, std::int32_t radius)
{
    if (position + radius > FieldSize) {
        velocity = -velocity;
        position = FieldSize - radius;
    }
    if (position - radius < 0) {
        velocity = -velocity;
        position = radius;
    }
    position += velocity;
}

} // namespace

void SeedBlobs()
{
    Randomize();
    for (TBlob& blob : BlobSet) {
        blob.X = Random(FieldSize);
        blob.Y = Random(FieldSize);
        blob.R = Random(MaxRadius - MinRadius + 1) + MinRadius;
        blob.VX = Random(MaxSpeed) + 1;
        blob.VY = Random(MaxSpeed) + 1;
    }
}

int ShadeAt(int x, int y)
{
    int level = 0;
    for (const TBlob& blob : BlobSet) {
        const double dx = blob.X - x;
        const double dy = blob.Y - y;
        const int d = static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
        const int contribution = d <= blob.R ? Contribution(d, blob.R) : 0;
        level = (level + contribution) % GreyLevels;
    }
    return level;
}

void RenderFrame(TBitmap& frame)
{
    // The sum of contributions taken modulo 160 once equals ShadeAt's running
    // remainder, so the blobs are stamped into plain sums first.
    std::array<std::uint16_t, FieldSize * FieldSize> sums{};
    for (const TBlob& blob : BlobSet) StampBlob(blob, sums.data());
    const TPixel* pixelOfSum = Tables().pixelOfSum.data();
    for (int y = 0; y < FieldSize; ++y) {
        const std::uint16_t* sumRow = sums.data() + y * FieldSize;
        TPixel* row = frame.ScanLine(y);
        for (int x = 0; x < FieldSize; ++x) row[x] = pixelOfSum[sumRow[x]];
    }
}

void MoveBlobs()
{
    for (TBlob& blob : BlobSet) {
        MoveAxis(blob.X, blob.VX, blob.R);
        MoveAxis(blob.Y, blob.VY, blob.R);
    }
}
