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
// A row of sums runs on past the field to the end of its last chunk.
constexpr int PaddedRow = (FieldSize + Chunk - 1) / Chunk * Chunk + Chunk;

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

// The stamps of every radius, indexed by radius, made once: about 350 KB in all.
const std::vector<DiscStamp>& Stamps()
{
    static const std::vector<DiscStamp> stamps = [] {
        std::vector<DiscStamp> all;
        for (int r = 0; r <= MaxRadius; ++r) all.emplace_back(r < MinRadius ? MinRadius : r);
        return all;
    }();
    return stamps;
}

// The columns of a row that some disc reaches, widened to whole chunks.
struct Coverage {
    int begin = FieldSize;
    int end = 0;
};

// Adds to one row's sums the contributions of every blob whose disc reaches
// the row, chunk by chunk over the part of the row inside the disc; the
// stamps' zero margins make the ragged chunk ends add nothing.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
Coverage SumRow(int y, const DiscStamp* stamps, std::uint16_t* sums)
{
    Coverage covered;
    for (const TBlob& blob : BlobSet) {
        const int dy = std::abs(y - blob.Y);
        if (dy > blob.R) continue;
        const DiscStamp& stamp = stamps[blob.R];
        const int span = stamp.halfSpan[dy];
        const int first = std::max(0, blob.X - span);
        const int last = std::min(FieldSize - 1, blob.X + span);
        if (first > last) continue;
        const int begin = first / Chunk * Chunk;
        const int end = (last / Chunk + 1) * Chunk;
        const std::uint16_t* weights = stamp.RowAt(dy, blob.X) + begin;
        for (std::uint16_t* sum = sums + begin; sum != sums + end; sum += Chunk, weights += Chunk)
            for (int k = 0; k < Chunk; ++k) sum[k] = static_cast<std::uint16_t>(sum[k] + weights[k]);
        covered.begin = std::min(covered.begin, begin);
        covered.end = std::max(covered.end, std::min(end, FieldSize));
    }
    return covered;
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
    // ShadeAt's running remainder, so each row sums first and wraps last.
    // Columns no disc reaches are black.
    const TPixel black = WrappedGrey(0);
    const DiscStamp* stamps = Stamps().data();
    for (int y = 0; y < FieldSize; ++y) {
        std::array<std::uint16_t, PaddedRow> sums{};
        const Coverage covered = SumRow(y, stamps, sums.data());
        TPixel* row = frame.ScanLine(y);
        if (covered.begin >= covered.end) {
            std::fill(row, row + FieldSize, black);
            continue;
        }
        std::fill(row, row + covered.begin, black);
        WrapSumsToGreys(sums.data() + covered.begin, row + covered.begin, covered.end - covered.begin);
        std::fill(row + covered.end, row + FieldSize, black);
    }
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
