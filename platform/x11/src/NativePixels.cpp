/*
 * Packs 8-bit red, green and blue into a screen's own pixel layout, and paints a frame of such
 * pixels, enlarged, into image memory. Convertible is the gate: NativePixel and the painting rely
 * on the mask, depth and pixel size rules it checks and do not check them again. EnlargeInto picks
 * the stored type by pixel size, and the template then repeats each source pixel as a block of
 * scale × scale.
 */
#include "NativePixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int ChannelBits = 8;
constexpr int WidestChannel = 16;

// A run of ones moved down to bit 0 becomes a single bit when one is added: 0xF800 gives 0x1F + 1
// = 0x20, but 0x0A00 gives 5 + 1 = 6, two bits. Zero is ruled out first, as it would make the
// shift 32 wide, which is undefined.
bool Contiguous(std::uint32_t mask) { return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1); }

// An 8-bit channel value in a mask of its own width, at its place.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask)
{
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    std::uint32_t scaled = 0;
    // A narrow channel keeps the top bits: 0xFF in 5 bits is 0x1F. A wider one is filled up by
    // repetition: 0xAB in 10 bits is 0x2AC | 0x2 = 0x2AE, so that 0xFF reaches the full 0x3FF.
    if (width <= ChannelBits) {
        scaled = value >> (ChannelBits - width);
    } else {
        // Repeats the bits from the top, as many times as the width needs.
        for (int filled = 0; filled < width; filled += ChannelBits)
            scaled |= width - filled >= ChannelBits ? value << (width - filled - ChannelBits) : value >> (filled + ChannelBits - width);
    }
    return (scaled << shift) & mask;
}

// The area must lie within the enlarged frame, since no index is checked, and the first byte at to
// is the area's top-left pixel, not the frame's.
template <typename Stored>
void Enlarge(std::uint8_t* to, std::size_t bytesPerLine, const std::vector<std::uint32_t>& native, int frameWidth, int scale,
             int frameLeft, int frameTop, TArea area)
{
    const std::uint32_t* previousSource = nullptr;
    const std::uint8_t* previousRow = nullptr;
    for (int row = 0; row < area.Height; ++row) {
        const int y = area.Top + row;
        // Whole division finds the source row: with scale 4 and frameTop 10, y 17 falls in row 1.
        const std::uint32_t* source = native.data() + static_cast<std::size_t>((y - frameTop) / scale) * frameWidth;
        std::uint8_t* line = to + row * bytesPerLine;
        // Rows of one block are alike: a copy of the row before.
        if (previousRow != nullptr && source == previousSource) {
            // Copies the area's pixels only, leaving any padding at the line's end untouched.
            std::memcpy(line, previousRow, static_cast<std::size_t>(area.Width) * sizeof(Stored));
            previousRow = line;
            continue;
        }
        Stored* out = reinterpret_cast<Stored*>(line);
        int x = area.Left;
        const int end = area.Left + area.Width;
        while (x < end) {
            const int column = (x - frameLeft) / scale;
            // The area may cut the first and last blocks: with scale 4, frameLeft 0 and area.Left
            // 6, the first fill ends at 8 and is 2 pixels wide.
            const int blockEnd = std::min(end, frameLeft + (column + 1) * scale);
            std::fill(out, out + (blockEnd - x), static_cast<Stored>(source[column]));
            out += blockEnd - x;
            x = blockEnd;
        }
        previousSource = source;
        previousRow = line;
    }
}

} // namespace

bool Convertible(const TPixelLayout& layout)
{
    if (layout.BitsPerPixel != 16 && layout.BitsPerPixel != 32) return false;
    if (layout.Depth < 1 || layout.Depth > layout.BitsPerPixel) return false;
    // Depth 32 is set apart because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t depthBits = layout.Depth == 32 ? 0xFFFFFFFFu : (1u << layout.Depth) - 1;
    for (const std::uint32_t mask : {layout.RedMask, layout.GreenMask, layout.BlueMask})
        if (!Contiguous(mask) || std::popcount(mask) > WidestChannel || (mask & ~depthBits) != 0) return false;
    return (layout.RedMask & layout.GreenMask) == 0 && (layout.RedMask & layout.BlueMask) == 0 &&
           (layout.GreenMask & layout.BlueMask) == 0;
}

std::uint32_t NativePixel(TPixel pixel, const TPixelLayout& layout)
{
    const std::uint32_t depthBits = layout.Depth == 32 ? 0xFFFFFFFFu : (1u << layout.Depth) - 1;
    // Bits within the depth that no colour uses are set, so a 32-bit depth with 24 colour bits
    // comes out opaque; at depth 24 with the same masks there are none.
    const std::uint32_t alpha = depthBits & ~(layout.RedMask | layout.GreenMask | layout.BlueMask);
    return alpha | Channel((pixel >> 16) & 0xFF, layout.RedMask) | Channel((pixel >> 8) & 0xFF, layout.GreenMask) |
           Channel(pixel & 0xFF, layout.BlueMask);
}

void EnlargeInto(std::uint8_t* to, std::size_t bytesPerLine, const std::vector<std::uint32_t>& native, int frameWidth,
                 int bitsPerPixel, int scale, int frameLeft, int frameTop, TArea area)
{
    if (bitsPerPixel == 16) Enlarge<std::uint16_t>(to, bytesPerLine, native, frameWidth, scale, frameLeft, frameTop, area);
    else Enlarge<std::uint32_t>(to, bytesPerLine, native, frameWidth, scale, frameLeft, frameTop, area);
}
