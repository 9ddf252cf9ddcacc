#include "platform/Enlarge.h"

#include "platform/Processor.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if PLATFORM_X86_VECTORS
#include <immintrin.h>
#endif

namespace {

constexpr int WidestVectorScale = 8;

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

#if PLATFORM_X86_VECTORS
// Writes count whole blocks of Scale 32-bit pixels, eight source pixels at a
// time: each 256-bit load gives Scale stores, every lane of them picked from
// the eight by its place; the rest as above.
template <int Scale>
__attribute__((target("avx2"))) std::uint32_t* WholeBlocksWide(std::uint32_t* out, const std::uint32_t* source, int count)
{
    constexpr int Lanes = 8;
    __m256i pick[Scale];
    for (int j = 0; j < Scale; ++j) {
        alignas(32) std::int32_t lanes[Lanes];
        for (int e = 0; e < Lanes; ++e) lanes[e] = (j * Lanes + e) / Scale;
        pick[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    }
    int c = 0;
    for (; c + Lanes <= count; c += Lanes) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + c));
        for (int j = 0; j < Scale; ++j, out += Lanes)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(pixels, pick[j]));
    }
    return WholeBlocks<std::uint32_t, Scale>(out, source + c, count - c);
}

std::uint32_t* WholeBlocksWide(std::uint32_t* out, const std::uint32_t* source, int count, int scale)
{
    switch (scale) {
    case 2: return WholeBlocksWide<2>(out, source, count);
    case 3: return WholeBlocksWide<3>(out, source, count);
    case 4: return WholeBlocksWide<4>(out, source, count);
    case 5: return WholeBlocksWide<5>(out, source, count);
    case 6: return WholeBlocksWide<6>(out, source, count);
    case 7: return WholeBlocksWide<7>(out, source, count);
    default: return WholeBlocksWide<WidestVectorScale>(out, source, count);
    }
}
#endif

template <typename Stored>
Stored* WholeBlocks(Stored* out, const std::uint32_t* source, int count, int scale, TBlockVectors vectors)
{
#if PLATFORM_X86_VECTORS
    if constexpr (sizeof(Stored) == sizeof(std::uint32_t))
        if (vectors == TBlockVectors::Wide && scale >= 2 && scale <= WidestVectorScale) return WholeBlocksWide(out, source, count, scale);
#endif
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
void EnlargeRow(Stored* out, const std::uint32_t* source, int scale, int from, int width, TBlockVectors vectors)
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
    out = WholeBlocks(out, source + column, whole, scale, vectors);
    x += whole * scale;
    column += whole;
    if (x < end) std::fill_n(out, end - x, static_cast<Stored>(source[column]));
}

template <typename Stored>
void Enlarge(std::uint8_t* to, std::size_t bytesPerLine, const std::uint32_t* native, int frameWidth, int scale,
             int frameLeft, int frameTop, TArea area, TBlockVectors vectors)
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
        EnlargeRow(reinterpret_cast<Stored*>(line), source, scale, area.Left - frameLeft, area.Width, vectors);
        previousSource = source;
        previousRow = line;
    }
}

} // namespace

TBlockVectors WidestBlockVectors() { return ProcessorHasAvx2() ? TBlockVectors::Wide : TBlockVectors::None; }

void EnlargeInto(std::uint8_t* to, std::size_t bytesPerLine, const std::uint32_t* native, int frameWidth,
                 int bitsPerPixel, int scale, int frameLeft, int frameTop, TArea area, TBlockVectors vectors)
{
    if (vectors == TBlockVectors::Wide && WidestBlockVectors() != TBlockVectors::Wide)
        throw std::invalid_argument("this processor has no 256-bit vectors for the enlargement");
    if (bitsPerPixel == 16) Enlarge<std::uint16_t>(to, bytesPerLine, native, frameWidth, scale, frameLeft, frameTop, area, vectors);
    else Enlarge<std::uint32_t>(to, bytesPerLine, native, frameWidth, scale, frameLeft, frameTop, area, vectors);
}

TArea Intersection(TArea a, TArea b)
{
    const int left = std::max(a.Left, b.Left);
    const int top = std::max(a.Top, b.Top);
    const int right = std::min(a.Left + a.Width, b.Left + b.Width);
    const int bottom = std::min(a.Top + a.Height, b.Top + b.Height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

int ScaleToFit(int frameWidth, int frameHeight, int areaWidth, int areaHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0) return 1;
    return std::max(1, std::min(areaWidth / frameWidth, areaHeight / frameHeight));
}

TFramePlacement CentredPlacement(int frameWidth, int frameHeight, TArea area)
{
    const int scale = ScaleToFit(frameWidth, frameHeight, area.Width, area.Height);
    return {scale, area.Left + (area.Width - frameWidth * scale) / 2, area.Top + (area.Height - frameHeight * scale) / 2};
}
