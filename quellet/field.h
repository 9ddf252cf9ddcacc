#pragma once

#include "platform/Bitmap.h"

#include <array>
#include <cstdint>

namespace quellet {

// The fast blob field: 8 point blobs moving through an 80 x 60 field, each
// weighing what a table of distances says, summed in 8 bits that wrap, and
// read as black and white: filled shapes, or their outlines.

constexpr int FieldWidth = 80;
constexpr int FieldHeight = 60;
constexpr int BlobCount = 8;
constexpr int EdgeMargin = 4;
constexpr int MaxSpeed = 3;
constexpr double FullWeightDistance = 4.0;
constexpr double FullWeight = 64.0;
// Sums above this are inside a shape; the band up to it is the outline.
constexpr std::uint8_t SolidThreshold = 96;
constexpr std::uint8_t OutlineThreshold = 80;

// How a frame shows the field: the band just outside each shape, or the shapes filled.
enum class TDrawMode { Outline, Solid };

struct TFastBlob {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t VX;
    std::int32_t VY;
    bool operator==(const TFastBlob&) const = default;
};

using TFastBlobs = std::array<TFastBlob, BlobCount>;

// The window's blobs, which the forms of the calls below without a set of
// blobs weigh, draw and move.
extern TFastBlobs BlobSet;

// Weight of a blob at [horizontal distance][vertical distance], 3..64.
extern std::array<std::array<std::uint8_t, FieldHeight>, FieldWidth> FalloffTable;

// Fills FalloffTable: 64 within distance 4 of a centre, 256 / distance beyond.
void BuildFalloffTable();

// Seeds the generator from the clock and draws a fresh set of blobs, all moving right and down.
void SeedBlobs(TFastBlobs& blobs);
void SeedBlobs();

// Returns the 8-bit, wrapping sum of every blob's weight at pixel (x, y).
// Each blob must lie within 79 columns and 59 rows of the pixel, as every
// blob in the field does for every pixel of it; a blob farther off has no
// weight in the table, and the call throws std::invalid_argument.
std::uint8_t FieldSum(int x, int y);

// Returns white or black for a field sum in the given mode.
TColor ColourOfSum(std::uint8_t sum, TDrawMode mode);

// Returns white or black for pixel (x, y) in the given mode, under FieldSum's contract.
TColor PixelColourAt(int x, int y, TDrawMode mode);

// Writes every pixel of the frame in the given mode, exactly as
// PixelColourAt gives it. The frame must be 80 x 60 and every blob inside the
// field (0..79, 0..59); otherwise it throws std::invalid_argument and leaves
// the frame as it was.
void RenderFrame(TBitmap& frame, const TFastBlobs& blobs, TDrawMode mode);
void RenderFrame(TBitmap& frame, TDrawMode mode);

// Advances every blob by one step, turning it back at the edges.
void MoveBlobs(TFastBlobs& blobs);
void MoveBlobs();

} // namespace quellet
