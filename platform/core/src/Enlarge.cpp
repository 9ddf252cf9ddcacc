#include "Enlarge.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes count whole blocks of Scale pixels, one for each source pixel;
// the block's width known here, the stores unroll.
template <typename Stored, int Scale>
Stored* WholeBlocks(Stored* out, const std::uint32_t* source, int count)
{
    if constexpr (Scale == 1 && sizeof(Stored) == sizeof(std::uint32_t)) {
        // A plain copy: the C library's takes the widest vectors the processor has.
        std::memcpy(out, source, static_cast<std::size_t>(count) * sizeof(Stored));
        return out + count;
    }
    for (int c = 0; c < count; ++c, out += Scale) std::fill_n(out, Scale, static_cast<Stored>(source[c]));
    return out;
}

template <typename Stored>
Stored* WholeBlocks(Stored* out, const std::uint32_t* source, int count, int scale)
{
    switch (scale) {
    case 1: return WholeBlocks<Stored, 1>(out, source, count);
    case 2: return WholeBlocks<Stored, 2>(out, source, count);
    case 3: return WholeBlocks<Stored, 3>(out, source, count);
    case 4: return WholeBlocks<Stored, 4>(out, source, count);
    case 5: return WholeBlocks<Stored, 5>(out, source, count);
    case 6: return WholeBlocks<Stored, 6>(out, source, count);
    case 7: return WholeBlocks<Stored, 7>(out, source, count);
    case 8: return WholeBlocks<Stored, 8>(out, source, count);
    default:
        for (int c = 0; c < count; ++c, out += scale) std::fill_n(out, scale, static_cast<Stored>(source[c]));
        return out;
    }
}

// Writes width pixels of an enlarged row from pixel `from` of it on (counted
// from the frame's left edge): a block perhaps cut at the start, whole
// blocks, and a block perhaps cut at the end.
template <typename Stored>
void EnlargeRow(Stored* out, const std::uint32_t* source, int scale, int from, int width)
{
    int column = from / scale;
    int x = from;
    const int end = from + width;
    // Where the first whole block starts: from itself, or the next block's start.
    const int firstWhole = std::min(end, (from + scale - 1) / scale * scale);
    if (x < firstWhole) {
        out = std::fill_n(out, firstWhole - x, static_cast<Stored>(source[column]));
        x = firstWhole;
        ++column;
    }
    const int whole = (end - x) / scale;
    out = WholeBlocks(out, source + column, whole, scale);
    x += whole * scale;
    column += whole;
    if (x < end) std::fill_n(out, end - x, static_cast<Stored>(source[column]));
}

template <typename Stored>
void Enlarge(std::uint8_t* to, std::size_t bytesPerLine, const std::uint32_t* native, int frameWidth, int scale,
             int frameLeft, int frameTop, TArea area)
{
    const std::uint32_t* previousSource = nullptr;
    const std::uint8_t* previousRow = nullptr;
    for (int row = 0; row < area.Height; ++row) {
        const int y = area.Top + row;
        const std::uint32_t* source = native + static_cast<std::size_t>((y - frameTop) / scale) * frameWidth;
        std::uint8_t* line = to + row * bytesPerLine;
        // Rows of one block are alike: a copy of the row before.
        if (previousRow != nullptr && source == previousSource) {
            std::memcpy(line, previousRow, static_cast<std::size_t>(area.Width) * sizeof(Stored));
            previousRow = line;
            continue;
        }
        EnlargeRow(reinterpret_cast<Stored*>(line), source, scale, area.Left - frameLeft, area.Width);
        previousSource = source;
        previousRow = line;
    }
}

} // namespace

void EnlargeInto(std::uint8_t* to, std::size_t bytesPerLine, const std::uint32_t* native, int frameWidth,
                 int bitsPerPixel, int scale, int frameLeft, int frameTop, TArea area)
{
    if (bitsPerPixel == 16) Enlarge<std::uint16_t>(to, bytesPerLine, native, frameWidth, scale, frameLeft, frameTop, area);
    else Enlarge<std::uint32_t>(to, bytesPerLine, native, frameWidth, scale, frameLeft, frameTop, area);
}
