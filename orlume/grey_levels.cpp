#include "grey_levels.h"

#if PLATFORM_X86_VECTORS
#include <immintrin.h>
#endif

namespace orlume {

namespace {

// The plain form: one pixel at a time from index i on, kept from the
// compiler's own vectors, so that it is the path without any.
[[gnu::optimize("no-tree-vectorize")]] void DrainPlain(std::uint8_t* levels, TPixel* pixels, int i, int count)
{
    for (; i < count; ++i) {
        pixels[i] = GreyPixel(levels[i]);
        levels[i] = 0;
    }
}

#if PLATFORM_X86_VECTORS
// Eight pixels at a time from index i on, in 128-bit vectors: interleaving
// the levels with themselves gives (level, level) halves, and with 0xFF gives
// (level, 0xFF) halves; interleaving those gives the pixels. Returns where it stopped.
int DrainNarrow(std::uint8_t* levels, TPixel* pixels, int i, int count)
{
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m128i*>(levels + i);
        const __m128i eight = _mm_loadl_epi64(at);
        _mm_storel_epi64(at, _mm_setzero_si128());
        const __m128i twice = _mm_unpacklo_epi8(eight, eight);
        const __m128i withAlpha = _mm_unpacklo_epi8(eight, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_unpacklo_epi16(twice, withAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i + 4), _mm_unpackhi_epi16(twice, withAlpha));
    }
    return i;
}

// Spreads the eight levels that mask picks from both lanes of levels into
// eight pixels: each level into the three channels, under an opaque byte.
__attribute__((target("avx2"), always_inline)) inline void SpreadEight(__m256i levels, __m256i mask, TPixel* pixels)
{
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), _mm256_or_si256(_mm256_shuffle_epi8(levels, mask), opaque));
}

// Returns the sixteen levels at at, in both 128-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i SixteenAt(const std::uint8_t* at)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// The 256-bit form, for processors that have AVX2, over the whole frame:
// sixteen levels are loaded into both 128-bit lanes, and a byte shuffle
// spreads them into eight pixels per register; a row's last eight take one
// register from a half load.
__attribute__((target("avx2"))) void DrainWide(std::uint8_t* levels, int stride, TBitmap& frame)
{
    const __m256i firstEight = _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1,
                                                4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1);
    const __m256i lastEight = _mm256_setr_epi8(8, 8, 8, -1, 9, 9, 9, -1, 10, 10, 10, -1, 11, 11, 11, -1,
                                               12, 12, 12, -1, 13, 13, 13, -1, 14, 14, 14, -1, 15, 15, 15, -1);
    const int count = frame.Width();
    for (int y = 0; y < frame.Height(); ++y) {
        std::uint8_t* row = levels + y * stride;
        TPixel* pixels = frame.ScanLine(y);
        int i = 0;
        // Thirty-two at a time where the row allows, so that one store clears them.
        for (; i + 32 <= count; i += 32) {
            const __m256i low = SixteenAt(row + i);
            const __m256i high = SixteenAt(row + i + 16);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_setzero_si256());
            SpreadEight(low, firstEight, pixels + i);
            SpreadEight(low, lastEight, pixels + i + 8);
            SpreadEight(high, firstEight, pixels + i + 16);
            SpreadEight(high, lastEight, pixels + i + 24);
        }
        for (; i + 16 <= count; i += 16) {
            const __m256i sixteen = SixteenAt(row + i);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_setzero_si128());
            SpreadEight(sixteen, firstEight, pixels + i);
            SpreadEight(sixteen, lastEight, pixels + i + 8);
        }
        if (i + 8 <= count) {
            auto* at = reinterpret_cast<__m128i*>(row + i);
            const __m256i eight = _mm256_broadcastsi128_si256(_mm_loadl_epi64(at));
            _mm_storel_epi64(at, _mm_setzero_si128());
            SpreadEight(eight, firstEight, pixels + i);
            i += 8;
        }
        DrainPlain(row, pixels, i, count);
    }
}

#endif

} // namespace

void DrainLevelsToGreys(std::uint8_t* levels, int stride, TBitmap& frame, TVectorWidth width)
{
#if PLATFORM_X86_VECTORS
    if (width == TVectorWidth::Wide) return DrainWide(levels, stride, frame);
#endif
    for (int y = 0; y < frame.Height(); ++y) {
        std::uint8_t* row = levels + y * stride;
        TPixel* pixels = frame.ScanLine(y);
        int i = 0;
#if PLATFORM_X86_VECTORS
        if (width == TVectorWidth::Narrow) i = DrainNarrow(row, pixels, 0, frame.Width());
#endif
        DrainPlain(row, pixels, i, frame.Width());
    }
}

} // namespace orlume
