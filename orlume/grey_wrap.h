#pragma once

#include "platform/Bitmap.h"

#include <cstdint>

// The largest sum of contributions the wrap handles: eight blobs at full strength.
constexpr int MaxContributionSum = 8 * 256;

// Returns the stored pixel for a sum of contributions 0..MaxContributionSum:
// grey level sum mod 160 in all three channels.
constexpr TPixel WrappedGrey(std::uint16_t sum)
{
    // sum / 160 is (sum / 32) / 5, and the division by 5 is the high half
    // of a 16-bit product, exact for every quotient this range gives.
    const auto quotient = static_cast<std::uint16_t>((static_cast<std::uint32_t>(sum >> 5) * 13120u) >> 16);
    const auto level = static_cast<std::uint32_t>(sum - quotient * 160u);
    return 0xFF000000u | level << 16 | level << 8 | level;
}

// Writes WrappedGrey of each of count sums into pixels, eight at a time where
// the processor has 128-bit vectors (every x86-64 does).
void WrapSumsToGreys(const std::uint16_t* sums, TPixel* pixels, int count);
