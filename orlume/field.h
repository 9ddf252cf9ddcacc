#pragma once

#include "platform/Bitmap.h"
#include "vector_width.h"

#include <array>
#include <cstdint>

namespace orlume {

// The smooth blob field: 8 round blobs of their own radii moving through a
// 200 x 200 square and bouncing off its edges, and the grey level their summed
// influence gives each pixel, wrapping every 160 steps.

constexpr int FieldSize = 200;
constexpr int BlobCount = 8;
constexpr int MinRadius = 16;
constexpr int MaxRadius = 63;
constexpr int MaxSpeed = 3;
constexpr int GreyLevels = 160;
constexpr int FullContribution = 256;
constexpr TColor GreyStep = 0x010101;

struct TBlob {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t VX;
    std::int32_t VY;
    std::int32_t R;
    bool operator==(const TBlob&) const = default;
};

using TBlobs = std::array<TBlob, BlobCount>;

// The window's blobs, which the forms of the calls below without a set of
// blobs draw and move.
extern TBlobs BlobSet;

// Seeds the generator from the clock and draws a fresh set of blobs, all moving right and down.
void SeedBlobs(TBlobs& blobs);
void SeedBlobs();

// Returns the grey level 0..159 of pixel (x, y) from the blobs' current
// places. Any position is allowed; a blob whose radius is not positive adds nothing.
int ShadeAt(int x, int y);

// Writes the grey of every pixel of the field into the frame, exactly
// ShadeAt's, for blobs at any position, in vectors of the width given: the
// programs take the widest the processor has, and tests each one it has.
// The frame must be 200 x 200, every radius within 16..63 (the radii the
// fast path has tables for) and the width one the processor has; otherwise
// it throws std::invalid_argument and leaves the frame as it was.
void RenderFrame(TBitmap& frame, const TBlobs& blobs, TVectorWidth width = WidestVectors());
void RenderFrame(TBitmap& frame, TVectorWidth width = WidestVectors());

// Advances every blob by one step, turning it back at the edges.
void MoveBlobs(TBlobs& blobs);
void MoveBlobs();

} // namespace orlume
