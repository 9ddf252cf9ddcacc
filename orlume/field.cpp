#include "field.h"

#include "grey_wrap.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

std::array<TBlob, BlobCount> BlobSet{};

namespace {

// The largest sum of contributions: all eight blobs at full strength.
constexpr int MaxSum = BlobCount * FullContribution;

// A blob's contribution at rounded distance d within its radius r.
int Contribution(int d, int r)
{
    const double t = static_cast<double>(d) / r;
    const double falloff = 1.0 - t * t;
    return static_cast<int>(std::lround(FullContribution * falloff * falloff));
}

int RoundedDistance(int dx, int dy)
{
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
}

static_assert(MaxSum <= MaxContributionSum);

// Rows are summed in chunks of this many columns: one 256-bit register, or two of 128 bits.
constexpr int Chunk = 16;
// A row of sums runs on past the field far enough for a chunk begun at its last column.
constexpr int PaddedRow = FieldSize + Chunk;

// One radius's contributions over the half-disc below its centre: row dy
// (0..R) holds the contributions at horizontal offsets -R..R, with a chunk of
// zeros on either side, and the span of offsets whose rounded distance is
// within the radius. A disc is symmetric, so the rows above the centre read
// the same rows.
struct DiscStamp {
    int radius;
    int stride;
    std::vector<std::uint16_t> contributions;
    std::vector<int> halfSpan;

    explicit DiscStamp(int r)
        : radius(r), stride(2 * r + 1 + 2 * Chunk), contributions((r + 1) * stride, 0), halfSpan(r + 1, -1)
    {
        for (int dy = 0; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const int d = RoundedDistance(dx, dy);
                if (d > r) continue;
                contributions[dy * stride + Chunk + r + dx] = static_cast<std::uint16_t>(Contribution(d, r));
                halfSpan[dy] = std::max(halfSpan[dy], dx);
            }
        }
    }
    // Returns row dy arranged so that [x] holds the contribution at column x
    // of a blob centred at column cx; valid a chunk beyond the disc each way.
    const std::uint16_t* RowAt(int dy, int cx) const { return contributions.data() + dy * stride + Chunk + radius - cx; }
};

// The stamps of every radius from MinRadius up, made once: about 470 KB in all.
const std::vector<DiscStamp>& Stamps()
{
    static const std::vector<DiscStamp> stamps = [] {
        std::vector<DiscStamp> all;
        for (int r = MinRadius; r <= MaxRadius; ++r) all.emplace_back(r);
        return all;
    }();
    return stamps;
}

// The frame's sums: a row of PaddedRow columns per frame row, the columns
// past the field taking the overrun of a row's last chunk.
using FrameSums = std::array<std::uint16_t, FieldSize * PaddedRow>;

// Adds one blob's contributions into the frame's sums: on each row the disc
// reaches, the span inside the disc and the field, a whole chunk at a time
// (the stamp's zero margin makes the last chunk's overrun add nothing).
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void StampBlob(const TBlob& blob, const DiscStamp& stamp, std::uint16_t* sums)
{
    const int top = std::max(0, blob.Y - blob.R);
    const int bottom = std::min(FieldSize - 1, blob.Y + blob.R);
    for (int y = top; y <= bottom; ++y) {
        const int dy = std::abs(y - blob.Y);
        const int span = stamp.halfSpan[dy];
        const int first = std::max(0, blob.X - span);
        const int last = std::min(FieldSize - 1, blob.X + span);
        if (first > last) continue;
        const std::uint16_t* weights = stamp.RowAt(dy, blob.X) + first;
        std::uint16_t* sum = sums + y * PaddedRow + first;
        for (int chunks = (last - first + Chunk) / Chunk; chunks > 0; --chunks, sum += Chunk, weights += Chunk)
            for (int k = 0; k < Chunk; ++k) sum[k] = static_cast<std::uint16_t>(sum[k] + weights[k]);
    }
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
    // The plain sum of the contributions taken modulo 160 once equals
    // ShadeAt's running remainder, so the blobs are summed first and the
    // sums wrapped to greys last.
    FrameSums sums{};
    const std::vector<DiscStamp>& stamps = Stamps();
    for (const TBlob& blob : BlobSet) StampBlob(blob, stamps[blob.R - MinRadius], sums.data());
    for (int y = 0; y < FieldSize; ++y) WrapSumsToGreys(sums.data() + y * PaddedRow, frame.ScanLine(y), FieldSize);
}

namespace {

// Turns a blob that overhangs either end of one axis back against that end,
// then advances it by one step.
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

void MoveBlobs()
{
    for (TBlob& blob : BlobSet) {
        MoveAxis(blob.X, blob.VX, blob.R);
        MoveAxis(blob.Y, blob.VY, blob.R);
    }
}
