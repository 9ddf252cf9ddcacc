#pragma once

#include <cstddef>
#include <cstdint>

// A rectangle of pixels on the screen.
struct TArea {
    int Left;
    int Top;
    int Width;
    int Height;
    bool operator==(const TArea&) const = default;
};

// The rectangle that both cover; of no width or height (at the larger
// corner) where they do not meet.
TArea Intersection(TArea a, TArea b);

// The largest whole-number scale at which a frame fits an area, at least 1.
int ScaleToFit(int frameWidth, int frameHeight, int areaWidth, int areaHeight);

// Where a frame lies in a window or buffer: each frame pixel a block of
// Scale x Scale pixels, frame pixel (0, 0) at pixel (Left, Top).
struct TFramePlacement {
    int Scale;
    int Left;
    int Top;
    bool operator==(const TFramePlacement&) const = default;
};

// The frame at the largest scale that fits the area, centred in it (half the
// space left over, rounded toward zero); in an area smaller than the frame,
// at scale 1 and offsets before the area's own, so that its middle shows.
TFramePlacement CentredPlacement(int frameWidth, int frameHeight, TArea area);

// The instructions whole blocks of 32-bit pixels are built with, for scales
// 2 to 8: 256-bit vectors (AVX2), or plain stores (all else is built so).
enum class TBlockVectors { Wide, None };

// The widest the processor has: decided once.
TBlockVectors WidestBlockVectors();

// Writes the rows [area.Top, area.Top + area.Height) and columns
// [area.Left, area.Left + area.Width) of a frame enlarged by scale, frame
// pixel (0, 0) at window pixel (frameLeft, frameTop), into `to`, one row per
// bytesPerLine bytes, each pixel bitsPerPixel / 8 bytes (16 or 32) of the native pixels
// given (frameWidth x frameHeight, in rows). The area must lie within the
// enlarged frame and `to` hold area.Height rows. Vectors the processor does
// not have are refused with std::invalid_argument, before anything is written.
void EnlargeInto(std::uint8_t* to, std::size_t bytesPerLine, const std::uint32_t* native, int frameWidth,
                 int bitsPerPixel, int scale, int frameLeft, int frameTop, TArea area,
                 TBlockVectors vectors = WidestBlockVectors());
