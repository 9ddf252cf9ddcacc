#include "grey_levels.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// The 256-bit form of the loop below, for processors that have AVX2: sixteen
// levels are loaded into both 128-bit lanes, and a byte shuffle spreads each
// into the three channels of its pixel, eight pixels per register.
__attribute__((target("avx2"))) int LevelsToGreysWide(const std::uint8_t* levels, TPixel* pixels, int count)
{
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i firstEight = _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1,
                                                4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1);
    const __m256i lastEight = _mm256_setr_epi8(8, 8, 8, -1, 9, 9, 9, -1, 10, 10, 10, -1, 11, 11, 11, -1,
                                               12, 12, 12, -1, 13, 13, 13, -1, 14, 14, 14, -1, 15, 15, 15, -1);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i sixteen = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), _mm256_or_si256(_mm256_shuffle_epi8(sixteen, firstEight), opaque));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i + 8), _mm256_or_si256(_mm256_shuffle_epi8(sixteen, lastEight), opaque));
    }
    return i;
}

const bool HasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

void LevelsToGreys(const std::uint8_t* levels, TPixel* pixels, int count)
{
    int i = 0;
#if defined(__SSE2__)
    if (HasAvx2) i = LevelsToGreysWide(levels, pixels, count);
    // Interleaving the levels with themselves gives (level, level) halves, and
    // with 0xFF gives (level, 0xFF) halves; interleaving those gives pixels.
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 8 <= count; i += 8) {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels + i));
        const __m128i twice = _mm_unpacklo_epi8(eight, eight);
        const __m128i withAlpha = _mm_unpacklo_epi8(eight, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_unpacklo_epi16(twice, withAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i + 4), _mm_unpackhi_epi16(twice, withAlpha));
    }
#endif
    for (; i < count; ++i) pixels[i] = GreyPixel(levels[i]);
}
