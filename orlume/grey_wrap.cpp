#include "grey_wrap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void WrapSumsToGreys(const std::uint16_t* sums, TPixel* pixels, int count)
{
    int i = 0;
#if defined(__SSE2__)
    // The same steps as WrappedGrey in 16-bit lanes; each pixel is put
    // together from a low half (level, level) and a high half (0xFF, level).
    const __m128i divideBy5 = _mm_set1_epi16(13120);
    const __m128i levels = _mm_set1_epi16(160);
    const __m128i twice = _mm_set1_epi16(0x0101);
    const __m128i opaque = _mm_set1_epi16(static_cast<short>(0xFF00));
    for (; i + 8 <= count; i += 8) {
        const __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
        const __m128i quotient = _mm_mulhi_epu16(_mm_srli_epi16(sum, 5), divideBy5);
        const __m128i level = _mm_sub_epi16(sum, _mm_mullo_epi16(quotient, levels));
        const __m128i low = _mm_mullo_epi16(level, twice);
        const __m128i high = _mm_or_si128(level, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i + 4), _mm_unpackhi_epi16(low, high));
    }
#endif
    for (; i < count; ++i) pixels[i] = WrappedGrey(sums[i]);
}
