#include "grey_wrap.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// The 256-bit form of the loop below, for processors that have AVX2. The
// 16-bit halves interleave within each 128-bit lane, so the two results are
// put back in pixel order before they are stored.
__attribute__((target("avx2"))) int WrapWide(const std::uint16_t* sums, TPixel* pixels, int count)
{
    const __m256i divideBy5 = _mm256_set1_epi16(13120);
    const __m256i levels = _mm256_set1_epi16(160);
    const __m256i twice = _mm256_set1_epi16(0x0101);
    const __m256i opaque = _mm256_set1_epi16(static_cast<short>(0xFF00));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        const __m256i quotient = _mm256_mulhi_epu16(_mm256_srli_epi16(sum, 5), divideBy5);
        const __m256i level = _mm256_sub_epi16(sum, _mm256_mullo_epi16(quotient, levels));
        const __m256i low = _mm256_mullo_epi16(level, twice);
        const __m256i high = _mm256_or_si256(level, opaque);
        const __m256i first = _mm256_unpacklo_epi16(low, high);
        const __m256i second = _mm256_unpackhi_epi16(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i + 8), _mm256_permute2x128_si256(first, second, 0x31));
    }
    return i;
}

const bool HasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

void WrapSumsToGreys(const std::uint16_t* sums, TPixel* pixels, int count)
{
    int i = 0;
#if defined(__SSE2__)
    if (HasAvx2) i = WrapWide(sums, pixels, count);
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
