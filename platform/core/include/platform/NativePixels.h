#pragma once

#include "platform/Bitmap.h"

#include <cstddef>
#include <cstdint>

// How a true-colour visual lays out a pixel in the server's image format.
struct TPixelLayout {
    std::uint32_t RedMask;
    std::uint32_t GreenMask;
    std::uint32_t BlueMask;
    int Depth;         // 15, 16, 24, 30 or 32 bits that mean something
    int BitsPerPixel;  // 16 or 32: the storage of one pixel
    bool operator==(const TPixelLayout&) const = default;
};

// The layout frame pixels have already: 24 bits of depth in 32-bit pixels.
constexpr TPixelLayout FrameLayout{0xFF0000, 0x00FF00, 0x0000FF, 24, 32};

// True for the layouts the conversion handles: masks of 1 to 16 contiguous
// bits within the depth, pixels stored in 16 or 32 bits.
bool Convertible(const TPixelLayout& layout);

// The visual's pixel for a frame pixel (0x..RRGGBB): each 8-bit channel
// widened by repeating its bits, or narrowed by dropping its low bits, so
// that black, white and, at 8 bits a channel or more, every grey read back
// as they were; the bits of the depth that no mask names (alpha) all set,
// so that the pixel is opaque. The layout must be Convertible.
std::uint32_t NativePixel(TPixel pixel, const TPixelLayout& layout);

// NativePixel of each of count frame pixels; where the layout has the
// frames' own masks (at 24 or 32 bits of depth), a copy with the alpha bits set.
void NativePixels(const TPixel* from, std::size_t count, const TPixelLayout& layout, std::uint32_t* to);
