/*
 * Converts frame pixels to the pixel format of a display. Convertible vets a layout first, since
 * the conversions rely on its contiguous, disjoint masks; NativePixel then places each channel,
 * and NativePixels does so for a whole run, with a shortcut for the frame's own masks.
 */
#include "platform/NativePixels.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int ChannelBits = 8;
constexpr int WidestChannel = 16;

// A run of ones shifted to the bottom becomes a power of two when one is added: 0xF800 gives 0x1F,
// then 0x20. Zero is ruled out first, as it would shift by 32.
bool Contiguous(std::uint32_t mask) { return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1); }

// An 8-bit channel value in a mask of its own width, at its place.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask)
{
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    std::uint32_t scaled = 0;
    // Narrow channels keep the top bits: 0xFF in 5 bits is 31. For 10 bits, 0xAB gives 0x2AC from
    // the first pass and 2 from the second, together 0x2AE, so that full intensity stays full.
    if (width <= ChannelBits) {
        scaled = value >> (ChannelBits - width);
    } else {
        // Repeats the bits from the top, as many times as the width needs.
        for (int filled = 0; filled < width; filled += ChannelBits)
            scaled |= width - filled >= ChannelBits ? value << (width - filled - ChannelBits) : value >> (filled + ChannelBits - width);
    }
    return (scaled << shift) & mask;
}

} // namespace

bool Convertible(const TPixelLayout& layout)
{
    if (layout.BitsPerPixel != 16 && layout.BitsPerPixel != 32) return false;
    if (layout.Depth < 1 || layout.Depth > layout.BitsPerPixel) return false;
    // Depth 32 stands apart because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t depthBits = layout.Depth == 32 ? 0xFFFFFFFFu : (1u << layout.Depth) - 1;
    for (const std::uint32_t mask : {layout.RedMask, layout.GreenMask, layout.BlueMask})
        if (!Contiguous(mask) || std::popcount(mask) > WidestChannel || (mask & ~depthBits) != 0) return false;
    return (layout.RedMask & layout.GreenMask) == 0 && (layout.RedMask & layout.BlueMask) == 0 &&
           (layout.GreenMask & layout.BlueMask) == 0;
}

std::uint32_t NativePixel(TPixel pixel, const TPixelLayout& layout)
{
    const std::uint32_t depthBits = layout.Depth == 32 ? 0xFFFFFFFFu : (1u << layout.Depth) - 1;
    // Depth bits that no channel uses are set to one: 0xFF000000 at depth 32 with 8-bit channels,
    // none at depth 24.
    const std::uint32_t alpha = depthBits & ~(layout.RedMask | layout.GreenMask | layout.BlueMask);
    return alpha | Channel((pixel >> 16) & 0xFF, layout.RedMask) | Channel((pixel >> 8) & 0xFF, layout.GreenMask) |
           Channel(pixel & 0xFF, layout.BlueMask);
}

void NativePixels(const TPixel* from, std::size_t count, const TPixelLayout& layout, std::uint32_t* to)
{
    const bool frameMasks = layout.RedMask == FrameLayout.RedMask && layout.GreenMask == FrameLayout.GreenMask &&
                            layout.BlueMask == FrameLayout.BlueMask;
    if (frameMasks) {
        // Black has no channel bits, so its conversion yields just the unused bits.
        const std::uint32_t alpha = NativePixel(0, layout);
        std::transform(from, from + count, to, [alpha](TPixel p) { return (p & 0xFFFFFFu) | alpha; });
    } else {
        std::transform(from, from + count, to, [&layout](TPixel p) { return NativePixel(p, layout); });
    }
}
