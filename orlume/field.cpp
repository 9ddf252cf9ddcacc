#include "field.h"

#include "grey_levels.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orlume {

TBlobs BlobSet{};

namespace {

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

// The frame needs only the sum of the contributions modulo 160, so each pixel
// keeps its level, the sum so far modulo 160, in a byte, and every
// contribution is stored modulo 160 too.

// Levels are added in chunks of this many columns: one 256-bit register of bytes.
constexpr int Chunk = 32;
// A row of levels: the field's width rounded up to whole chunks. The columns
// past the field take the overrun of a row's last chunk; they are never shown
// or cleared, and what they hold does not matter.
constexpr int PaddedRow = (FieldSize + Chunk - 1) / Chunk * Chunk;
constexpr int MaxChunks = PaddedRow / Chunk;

// One radius's contributions modulo 160 over the half-disc below its centre:
// row dy (0..R) holds them at horizontal offsets -R..R, zero outside the disc,
// with a chunk of zeros on either side. A disc is symmetric, so the rows above
// the centre read the same rows.
struct DiscStamp {
    int radius;
    int stride;
    std::vector<std::uint8_t> contributions;

    explicit DiscStamp(int r) : radius(r), stride(2 * r + 1 + 2 * Chunk), contributions((r + 1) * stride, 0)
    {
        for (int dy = 0; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const int d = RoundedDistance(dx, dy);
                if (d <= r) contributions[dy * stride + Chunk + r + dx] = static_cast<std::uint8_t>(Contribution(d, r) % GreyLevels);
            }
        }
    }
    // Returns row dy from column first on, for a blob centred at column cx:
    // [k] holds the contribution at column first + k. Valid from a chunk
    // before the disc to a chunk after it, which StampBlob's span keeps to.
    const std::uint8_t* RowFrom(int dy, int cx, int first) const
    {
        return contributions.data() + (dy * stride + Chunk + radius + (first - cx));
    }
};

// The stamp of a radius from MinRadius up, made the first time a blob of
// that radius is drawn and kept for the run: a frame needs at most eight of
// them, so the first frame comes without the cost of all the others (about
// 300 KB and 2 ms in all). Frames are drawn on one thread.
const DiscStamp& StampOf(int radius)
{
    static std::array<std::unique_ptr<const DiscStamp>, MaxRadius - MinRadius + 1> stamps;
    std::unique_ptr<const DiscStamp>& stamp = stamps[radius - MinRadius];
    if (!stamp) stamp = std::make_unique<const DiscStamp>(radius);
    return *stamp;
}

// The frame's levels: a row of PaddedRow columns per frame row, aligned to
// chunks. They start at zero, and draining a frame to greys clears them for
// the next, so one set serves every frame (frames are drawn on one thread).
struct alignas(Chunk) FrameLevels {
    std::array<std::uint8_t, FieldSize * PaddedRow> levels{};
};
FrameLevels frameLevels;

// Adds a stamp row to a row of levels, a fixed number of whole chunks long,
// so that the loop has no variable bound and unrolls completely.
template <int Chunks>
[[gnu::always_inline]] inline void AddStampRow(const std::uint8_t* __restrict weights, std::uint8_t* __restrict row)
{
    for (int k = 0; k < Chunks * Chunk; ++k) row[k] = AddLevel(row[k], weights[k]);
}

// Adds a stamp row to the two rows of levels at the same distance above and
// below a blob's centre, reading the stamp row once for both.
template <int Chunks>
[[gnu::always_inline]] inline void AddStampRowTwice(const std::uint8_t* __restrict weights, std::uint8_t* __restrict above,
                                                    std::uint8_t* __restrict below)
{
    for (int k = 0; k < Chunks * Chunk; ++k) {
        above[k] = AddLevel(above[k], weights[k]);
        below[k] = AddLevel(below[k], weights[k]);
    }
}

// Adds a blob's stamp to every row of the levels its disc reaches, each row
// from column first on for the given number of whole chunks.
template <int Chunks>
[[gnu::always_inline]] inline void StampRows(const TBlob& blob, const DiscStamp& stamp, int first, std::uint8_t* levels)
{
    const auto inField = [](std::int64_t y) { return y >= 0 && y < FieldSize; };
    const auto rowAt = [&](std::int64_t y) { return levels + y * PaddedRow + first; };
    for (int dy = 0; dy <= blob.R; ++dy) {
        const std::uint8_t* weights = stamp.RowFrom(dy, blob.X, first);
        const std::int64_t above = std::int64_t{blob.Y} - dy;
        const std::int64_t below = std::int64_t{blob.Y} + dy;
        const bool aboveInField = inField(above);
        const bool belowInField = dy > 0 && inField(below);
        if (aboveInField && belowInField) AddStampRowTwice<Chunks>(weights, rowAt(above), rowAt(below));
        else if (aboveInField) AddStampRow<Chunks>(weights, rowAt(above));
        else if (belowInField) AddStampRow<Chunks>(weights, rowAt(below));
    }
}

// Adds one blob's contributions into the frame's levels: every row the disc
// reaches, from the chunk boundary at or before its left edge to past its
// right edge, clipped to the field. The stamp's zero margins make whatever
// the chunks cover beyond the disc add nothing.
[[gnu::always_inline]] inline void StampBlobInChunks(const TBlob& blob, const DiscStamp& stamp, std::uint8_t* levels)
{
    // In 64 bits, so that a blob anywhere, however far off, neither overflows
    // nor reaches into the field.
    const std::int64_t left = std::int64_t{blob.X} - blob.R;
    const std::int64_t right = std::int64_t{blob.X} + blob.R;
    if (right < 0 || left >= FieldSize) return;
    const int first = static_cast<int>(std::max<std::int64_t>(0, left)) / Chunk * Chunk;
    const int last = static_cast<int>(std::min<std::int64_t>(FieldSize - 1, right));
    static_assert(MaxChunks == 7, "one case per chunk count");
    switch ((last - first + Chunk) / Chunk) {
    case 1: StampRows<1>(blob, stamp, first, levels); break;
    case 2: StampRows<2>(blob, stamp, first, levels); break;
    case 3: StampRows<3>(blob, stamp, first, levels); break;
    case 4: StampRows<4>(blob, stamp, first, levels); break;
    case 5: StampRows<5>(blob, stamp, first, levels); break;
    case 6: StampRows<6>(blob, stamp, first, levels); break;
    case 7: StampRows<7>(blob, stamp, first, levels); break;
    default: break;
    }
}

// The same in the build's own vectors (SSE2 on every x86-64).
void StampBlobNarrow(const TBlob& blob, const DiscStamp& stamp, std::uint8_t* levels) { StampBlobInChunks(blob, stamp, levels); }

#if PLATFORM_X86_VECTORS
// The same in 256-bit vectors, for processors that have AVX2.
__attribute__((target("avx2"))) void StampBlobWide(const TBlob& blob, const DiscStamp& stamp, std::uint8_t* levels)
{
    StampBlobInChunks(blob, stamp, levels);
}
#endif

// The same one level at a time, kept from the compiler's own vectors: the
// path without any, over exactly the columns the disc reaches.
[[gnu::optimize("no-tree-vectorize")]] void StampBlobOneByOne(const TBlob& blob, const DiscStamp& stamp, std::uint8_t* levels)
{
    const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{blob.X} - blob.R);
    const std::int64_t right = std::min<std::int64_t>(FieldSize - 1, std::int64_t{blob.X} + blob.R);
    if (right < left) return;
    const int first = static_cast<int>(left);
    const int count = static_cast<int>(right - left + 1);
    for (int dy = -blob.R; dy <= blob.R; ++dy) {
        const std::int64_t y = std::int64_t{blob.Y} + dy;
        if (y < 0 || y >= FieldSize) continue;
        const std::uint8_t* weights = stamp.RowFrom(std::abs(dy), blob.X, first);
        std::uint8_t* row = levels + y * PaddedRow + first;
        for (int k = 0; k < count; ++k) row[k] = AddLevel(row[k], weights[k]);
    }
}

void StampBlob(const TBlob& blob, const DiscStamp& stamp, std::uint8_t* levels, TVectorWidth width)
{
    switch (width) {
#if PLATFORM_X86_VECTORS
    case TVectorWidth::Wide: return StampBlobWide(blob, stamp, levels);
    case TVectorWidth::Narrow: return StampBlobNarrow(blob, stamp, levels);
#endif
    default: return StampBlobOneByOne(blob, stamp, levels);
    }
}

} // namespace

void SeedBlobs(TBlobs& blobs)
{
    Randomize();
    for (TBlob& blob : blobs) {
        blob.X = Random(FieldSize);
        blob.Y = Random(FieldSize);
        blob.R = Random(MaxRadius - MinRadius + 1) + MinRadius;
        blob.VX = Random(MaxSpeed) + 1;
        blob.VY = Random(MaxSpeed) + 1;
    }
}

void SeedBlobs() { SeedBlobs(BlobSet); }

int ShadeAt(int x, int y)
{
    int level = 0;
    for (const TBlob& blob : BlobSet) {
        const double dx = static_cast<double>(blob.X) - x;
        const double dy = static_cast<double>(blob.Y) - y;
        const double d = std::round(std::sqrt(dx * dx + dy * dy));
        const int contribution = blob.R > 0 && d <= blob.R ? Contribution(static_cast<int>(d), blob.R) : 0;
        level = (level + contribution) % GreyLevels;
    }
    return level;
}

void RenderFrame(TBitmap& frame, TVectorWidth width) { RenderFrame(frame, BlobSet, width); }

void RenderFrame(TBitmap& frame, const TBlobs& blobs, TVectorWidth width)
{
    // The plain sum of the contributions taken modulo 160 equals ShadeAt's
    // running remainder, so the blobs can be added in any order.
    if (frame.Width() != FieldSize || frame.Height() != FieldSize) throw std::invalid_argument("RenderFrame: the frame must be 200 x 200");
    for (const TBlob& blob : blobs)
        if (blob.R < MinRadius || blob.R > MaxRadius) throw std::invalid_argument("RenderFrame: a blob's radius is outside 16..63");
    if (!HasVectors(width)) throw std::invalid_argument("RenderFrame: the processor has no vectors of that width");
    std::uint8_t* levels = frameLevels.levels.data();
    for (const TBlob& blob : blobs) StampBlob(blob, StampOf(blob.R), levels, width);
    DrainLevelsToGreys(levels, PaddedRow, frame, width);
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

void MoveBlobs() { MoveBlobs(BlobSet); }

void MoveBlobs(TBlobs& blobs)
{
    for (TBlob& blob : blobs) {
        MoveAxis(blob.X, blob.VX, blob.R);
        MoveAxis(blob.Y, blob.VY, blob.R);
    }
}

} // namespace orlume
